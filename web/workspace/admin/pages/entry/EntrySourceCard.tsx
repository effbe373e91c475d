// One source in the list: clicking it opens its details; its menu holds the other actions.
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { MoreHorizontal } from 'lucide-react';
import type { SyntheticEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';
import { isEnabled, type EntrySource } from './entry-rules';
import { Metrics, StatusBadge, TypeTile, ValidityText } from './EntrySourceParts';

export interface SourceActions {
  open(source: EntrySource): void;
  link(source: EntrySource): void;
  toggle(source: EntrySource): void;
  edit(source: EntrySource): void;
  remove(source: EntrySource): void;
}

const stop = (e: SyntheticEvent) => e.stopPropagation();

export function EntrySourceCard({ source, actions }: { source: EntrySource; actions: SourceActions }) {
  const { t } = useTranslation('tenant');
  const items: Array<[string, string, () => void]> = [
    ['details', t('entryReasons.actions.viewDetails'), () => actions.open(source)],
    ['link', t('entryReasons.actions.generateLink'), () => actions.link(source)],
    ['toggle', isEnabled(source) ? t('entryReasons.actions.disable') : t('entryReasons.actions.enable'), () => actions.toggle(source)],
    ['edit', t('entryReasons.actions.edit'), () => actions.edit(source)],
    ['delete', t('entryReasons.actions.delete'), () => actions.remove(source)],
  ];
  return (
    <div role="button" tabIndex={0} className="relative cursor-pointer space-y-2 rounded-lg border p-3 hover:border-sky-300" onClick={() => actions.open(source)} onKeyDown={(e) => e.key === 'Enter' && actions.open(source)} data-testid={`entry-card-${source.id}`}>
      <div className="flex items-start gap-2">
        <TypeTile source={source} />
        <div className="min-w-0 flex-1">
          <p className="truncate text-sm font-semibold text-slate-800" data-testid="entry-card-name">{source.name}</p>
          <p className="text-xs text-slate-500">{t(`entryReasons.sourceType.${source.type}`)}</p>
        </div>
        <DropdownMenu.Root modal={false}>
          <DropdownMenu.Trigger asChild>
            <button
              type="button"
              className="rounded p-1 text-slate-500 hover:bg-slate-100"
              aria-label={t('entryReasons.actions.openMenu', { name: source.name })}
              onClick={stop}
              data-testid={`entry-card-menu-${source.id}`}
            >
              <MoreHorizontal className="size-4" />
            </button>
          </DropdownMenu.Trigger>
          <DropdownMenu.Portal>
            {/* The menu lives in the body, yet its clicks still bubble to the card through the component tree. */}
            <DropdownMenu.Content align="end" className={cn(layer.menu, 'min-w-28 rounded-md border bg-white py-1 shadow-lg')} onClick={stop}>
              {items.map(([id, label, run]) => (
                <DropdownMenu.Item
                  key={id}
                  className="block w-full cursor-pointer px-3 py-1.5 text-left text-sm outline-none data-[highlighted]:bg-slate-50"
                  onSelect={run}
                  data-testid={`entry-card-${id}-${source.id}`}
                >
                  {label}
                </DropdownMenu.Item>
              ))}
            </DropdownMenu.Content>
          </DropdownMenu.Portal>
        </DropdownMenu.Root>
      </div>
      <p className="line-clamp-2 text-xs text-slate-600">{source.description ?? t('entryReasons.common.emptyDescription')}</p>
      <div className="flex items-center justify-between">
        <StatusBadge source={source} />
        <ValidityText source={source} />
      </div>
      <Metrics source={source} />
    </div>
  );
}
