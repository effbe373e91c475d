// Stand-in for the message list until the list with its bubbles is mounted here: the room's
// messages as plain lines, newest at the bottom.
import { useTranslation } from 'react-i18next';
import { useChatStore } from '../chat-store';

export function PlainMessageList({ roomId }: { roomId: string; active: boolean }) {
  const { t } = useTranslation('chat');
  const messages = useChatStore((s) => s.messages[roomId]);
  if (!messages?.length) return <p className="m-auto text-sm text-slate-400">{t('fallback.noMessage')}</p>;
  return (
    <ol className="flex-1 overflow-y-auto p-3 text-sm" data-testid="message-list">
      {messages.map((m) => (
        <li key={m.id} className="py-1" data-testid={`message-list-item-${m.id}`}>
          {m.text}
        </li>
      ))}
    </ol>
  );
}
