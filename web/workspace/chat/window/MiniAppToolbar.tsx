// The mini-app buttons of a chat window's header: as many as fit into the header's free width (measured
// from an invisible copy of every button), the rest and the "extend" apps in an overflow menu.
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { cn } from '@/ui/cn';
import { ChevronDown, PanelTop } from 'lucide-react';
import { useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { fittingButtons } from './toolbar-fit';
import type { RoomMiniApps } from './use-room-mini-apps';
import { layer } from '@/ui/layers';

interface Props extends RoomMiniApps {
  /** The header's free width; null before the header is measured. */
  freeWidth: number | null;
  /** The window is active: its header is blue. */
  active: boolean;
  onOpen(app: NuboRuntimeItem): void;
  embedOpen: boolean;
  onToggleEmbed(): void;
}

const menuItem = 'cursor-pointer rounded px-3 py-1.5 text-sm text-slate-800 outline-none data-[highlighted]:bg-slate-100';

export function MiniAppToolbar({ toolbar, extend, embed, freeWidth, active, onOpen, embedOpen, onToggleEmbed }: Props) {
  const { t } = useTranslation('nubo');
  const overflowLabel = t('chat:window.moreMiniApps');
  const embedLabel = t('placement.embed');
  const hover = active ? 'hover:bg-white/20' : 'hover:bg-slate-200';
  const appClass = cn('inline-flex h-8 max-w-32 shrink-0 items-center truncate rounded-md px-2 text-xs', hover);
  const measure = useRef<HTMLDivElement>(null);
  const [widths, setWidths] = useState<number[] | undefined>(undefined);
  useLayoutEffect(() => {
    const element = measure.current;
    setWidths(element ? [...element.children].map((child) => child.getBoundingClientRect().width) : undefined);
  }, [toolbar]);

  const shown = fittingButtons(toolbar.length, freeWidth ?? 0, widths);
  const overflow = [...toolbar.slice(shown), ...extend];
  if (!toolbar.length && !overflow.length && !embed.length) return null;
  const button = (app: NuboRuntimeItem) => (
    <button key={app.id} type="button" className={appClass} title={app.title} onClick={() => onOpen(app)} data-testid="chat-window-mini-app" data-app-id={app.id}>
      {app.title}
    </button>
  );
  return (
    <div className="relative flex shrink-0 items-center gap-1" data-testid="chat-window-mini-apps" data-shown={shown}>
      <div ref={measure} aria-hidden className="pointer-events-none invisible absolute flex gap-1">
        {toolbar.map((app) => (
          <span key={app.id} className={appClass}>{app.title}</span>
        ))}
      </div>
      {embed.length > 0 && (
        <button type="button" className={cn('inline-flex size-8 shrink-0 items-center justify-center rounded-md', hover, embedOpen && (active ? 'bg-white/20' : 'bg-slate-200'))}
          aria-label={embedLabel} title={embedLabel} aria-pressed={embedOpen} onClick={onToggleEmbed} data-testid="chat-window-embed-toggle">
          <PanelTop className="size-4" />
        </button>
      )}
      {toolbar.slice(0, shown).map(button)}
      {overflow.length > 0 && (
        <DropdownMenu.Root modal={false}>
          <DropdownMenu.Trigger asChild>
            <button type="button" className={cn('inline-flex size-8 shrink-0 items-center justify-center rounded-md', hover)} aria-label={overflowLabel} title={overflowLabel} data-testid="chat-window-mini-app-more">
              <ChevronDown className="size-4" />
            </button>
          </DropdownMenu.Trigger>
          <DropdownMenu.Portal>
            <DropdownMenu.Content align="end" className={cn(layer.menu, 'min-w-40 rounded-md border border-slate-200 bg-white p-1 shadow-lg')} data-testid="chat-window-mini-app-menu">
              {overflow.map((app) => (
                <DropdownMenu.Item key={app.id} className={menuItem} onSelect={() => onOpen(app)} data-testid="chat-window-mini-app-item" data-app-id={app.id}>
                  {app.title}
                </DropdownMenu.Item>
              ))}
            </DropdownMenu.Content>
          </DropdownMenu.Portal>
        </DropdownMenu.Root>
      )}
    </div>
  );
}
