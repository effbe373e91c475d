// The tray of the pending attachment above the input: its picture, a remove button, "clear" and
// "send"; the picture opens the preview dialog.
import { X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { usePreviewStore } from '@/workspace/chat/media';
import type { PendingAttachment } from './use-pending-attachment';

export interface AttachmentTrayProps {
  attachment: PendingAttachment;
  sending: boolean;
  onRemove(): void;
  onSend(): void;
}

export function AttachmentTray({ attachment, sending, onRemove, onSend }: AttachmentTrayProps) {
  const { t } = useTranslation('chat');
  const picture = attachment.type === 'video' ? attachment.posterUrl : attachment.url;
  const preview = () =>
    usePreviewStore.getState().open({
      id: attachment.id, name: attachment.name, url: attachment.url, type: attachment.type, source: attachment.source,
      ...(attachment.posterUrl ? { posterUrl: attachment.posterUrl } : {}),
    });
  return (
    <div data-testid="composer-tray" className="flex items-center gap-3 border-b border-slate-100 px-3 py-2">
      <div className="relative">
        <button type="button" data-testid="composer-tray-preview" className="block size-16 overflow-hidden rounded-md bg-slate-100" onClick={preview}>
          {picture ? <img src={picture} alt={attachment.name} className="size-full object-cover" /> : null}
        </button>
        <button
          type="button"
          data-testid="composer-tray-remove"
          aria-label={t('attachments.remove', { name: attachment.name })}
          title={t('attachments.remove', { name: attachment.name })}
          className="absolute -right-1.5 -top-1.5 rounded-full bg-slate-700 p-0.5 text-white"
          onClick={onRemove}
        >
          <X className="size-3" />
        </button>
      </div>
      <span className="min-w-0 flex-1 truncate text-sm text-slate-600">{attachment.name}</span>
      <button type="button" data-testid="composer-tray-clear" className="rounded-md px-3 py-1 text-sm text-slate-600 hover:bg-slate-100" onClick={onRemove}>
        {t('attachments.clear')}
      </button>
      <button
        type="button"
        data-testid="composer-tray-send"
        disabled={sending}
        className="rounded-md bg-blue-500 px-3 py-1 text-sm text-white hover:bg-blue-600 disabled:opacity-50"
        onClick={onSend}
      >
        {sending ? t('attachments.sending') : t('attachments.send')}
      </button>
    </div>
  );
}
