// The divider between the messages and the right panel: dragging it sets the panel's share of the window.
import { useTranslation } from 'react-i18next';
import type { PointerEvent as ReactPointerEvent } from 'react';
import { shareFromDrag } from '@/workspace/messages/layout-rules';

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
