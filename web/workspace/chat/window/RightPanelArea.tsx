// The right panel beside the messages: the divider that sets its share of the window, and the panel
// itself. What the panel holds depends on the room type and arrives with the full chat window; until
// then it names itself and can be closed.
import { useTranslation } from 'react-i18next';
import type { PointerEvent as ReactPointerEvent } from 'react';
import { shareFromDrag } from '@/workspace/messages/layout-rules';
import type { RightPanelKind } from './right-panel';

interface DividerProps {
  /** The window element whose right edge and width the drag is measured against. */
  windowElement: () => HTMLElement | null;
  onShareChange(share: number): void;
}

export function RightPanelDivider({ windowElement, onShareChange }: DividerProps) {
  const { t } = useTranslation('chat');
  const start = (event: ReactPointerEvent<HTMLDivElement>) => {
    const element = windowElement();
    if (!element) return;
    event.preventDefault();
    const handle = event.currentTarget;
    handle.setPointerCapture?.(event.pointerId);
    const move = (e: PointerEvent) => {
      const box = element.getBoundingClientRect();
      onShareChange(shareFromDrag(box.right, e.clientX, box.width));
    };
    const stop = () => {
      handle.removeEventListener('pointermove', move);
      handle.removeEventListener('pointerup', stop);
      handle.removeEventListener('pointercancel', stop);
    };
    handle.addEventListener('pointermove', move);
    handle.addEventListener('pointerup', stop);
    handle.addEventListener('pointercancel', stop);
  };
  return (
    <div
      role="separator"
      aria-orientation="vertical"
      aria-label={t('window.resizePanel')}
      title={t('window.resizePanel')}
      className="w-1 shrink-0 cursor-col-resize bg-slate-200 hover:bg-blue-400"
      onPointerDown={start}
      data-testid="chat-window-panel-divider"
    />
  );
}

export function RightPanelPlaceholder({ kind, onClose }: { kind: RightPanelKind; onClose(): void }) {
  const { t } = useTranslation('chat');
  return (
    <div className="flex h-full flex-col items-center justify-center gap-3 p-6 text-sm text-slate-500" data-testid="chat-window-panel-empty">
      <p className="font-medium text-slate-700">{t(`rightPanel.tooltips.${kind}`)}</p>
      <button type="button" className="rounded-md border px-3 py-1 hover:bg-slate-100" onClick={onClose} data-testid="chat-window-panel-close">
        {t('rightPanel.actions.close')}
      </button>
    </div>
  );
}
