// The message being answered, above the composer: who wrote it, one line of it, and a close button.
import { X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { replyLineOf } from '../actions/message-defaults';
import type { MessageBubble } from '../previews/message-bubble';

export function ReplyPanel({ bubble, onClose }: { bubble: MessageBubble; onClose(): void }) {
  const { t } = useTranslation('chat');
  return (
    <div className="flex items-center gap-2 border-t border-slate-100 bg-slate-50 px-3 py-1.5 text-xs" data-testid="reply-panel">
      <div className="min-w-0 flex-1 border-l-2 border-indigo-400 pl-2">
        <p className="truncate font-medium text-slate-700">{bubble.senderName?.trim() || t('fallback.unknownUser')}</p>
        <p className="truncate text-slate-500">{replyLineOf(bubble, t)}</p>
      </div>
      <button type="button" aria-label={t('fallback.closeReply')} title={t('fallback.closeReply')} onClick={onClose} data-testid="reply-panel-close">
        <X className="size-4" />
      </button>
    </div>
  );
}
