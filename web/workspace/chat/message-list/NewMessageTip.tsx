// The floating button that leads back to the newest message, with the count of those that came.
import { useTranslation } from 'react-i18next';
import type { MessageBubble } from '../previews/message-bubble';

/** Bubbles after the one that was last when the reader left the bottom; 0 when the last one is still it. */
export function newSinceLeaving(bubbles: readonly MessageBubble[], lastIdWhenLeaving: string | null): number {
  if (!bubbles.length || bubbles[bubbles.length - 1]!.id === lastIdWhenLeaving) return 0;
  const index = lastIdWhenLeaving ? bubbles.findIndex((b) => b.id === lastIdWhenLeaving) : -1;
  return index < 0 ? 0 : bubbles.length - 1 - index;
}

export function NewMessageTip({ count, onClick }: { count: number; onClick(): void }) {
  const { t } = useTranslation('chat');
  return (
    <button
      type="button"
      className="absolute bottom-3 right-4 rounded-full bg-white px-3 py-1.5 text-xs text-sky-600 shadow-md hover:bg-sky-50"
      onClick={onClick}
      data-testid="message-list-new-tip"
    >
      {count > 0 ? t('messageList.newMessages', { count }) : t('messageList.backToLatest')}
    </button>
  );
}
