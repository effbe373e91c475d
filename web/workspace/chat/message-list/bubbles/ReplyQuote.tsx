// The message a reply answers, above the reply's content; a click finds the quoted message.
import { useRowT } from '../list-texts';
import { ResolvedImage } from '../../media';
import { durationText, shortFileName } from '../file-card';
import type { ReplyPreview } from '../list-items';
import { cn } from '@/ui/cn';

const IMAGE_REPLY_LIMIT = 100;

/** A quote above a picture is cut to 100 characters. */
export function cutQuote(text: string): string {
  const chars = [...text];
  return chars.length > IMAGE_REPLY_LIMIT ? `${chars.slice(0, IMAGE_REPLY_LIMIT).join('')}…` : text;
}

export function ReplyQuote({ reply, onLocate, asCard }: { reply: ReplyPreview; onLocate?: () => void; asCard?: boolean }) {
  const t = useRowT();
  const name = reply.senderName || t('fallback.unknownUser');
  const detail = reply.fileName ? shortFileName(reply.fileName, t('messageList.file.unnamed')) : durationText(reply.durationSeconds);
  const text = asCard ? cutQuote(reply.text) : reply.text;
  return (
    <button
      type="button"
      className={cn('mb-1 flex w-full max-w-xs items-center gap-2 rounded border-l-2 border-sky-400 px-2 py-1 text-left text-xs', asCard ? 'bg-white shadow-sm' : 'bg-black/5')}
      onClick={onLocate}
      disabled={reply.missing}
      data-testid="message-list-reply"
    >
      {reply.thumbnailUrl || (reply.fileId && (reply.type === 'image' || reply.type === 'sticker' || reply.type === 'video')) ? (
        <ResolvedImage fileId={reply.fileId} primary={reply.thumbnailUrl} className="h-8 w-8 shrink-0 rounded object-cover" loading="lazy" decoding="async" />
      ) : null}
      <span className="min-w-0">
        <span className="block font-medium text-slate-600">{name}</span>
        <span className="line-clamp-2 block text-slate-500">{[text, detail].filter(Boolean).join(' ')}</span>
      </span>
    </button>
  );
}
