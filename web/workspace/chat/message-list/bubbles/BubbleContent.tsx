// The content of one bubble by its type.
import { MessageText } from '../../markdown/MarkdownMessage';
import { downloadFileBubble } from '../../media';
import { downloadTaskKey } from '../../media/download-queue';
import type { MessageBubble } from '../../previews/message-bubble';
import { toast } from 'sonner';
import { useRowT } from '../list-texts';
import type { BubbleActions } from '../bubble-actions';
import { LocationBubble, StickerBubble, TemplateBubble } from './CardBubbles';
import { FileBubble } from './FileBubble';
import { ImageBubble } from './ImageBubble';
import { VideoBubble } from './VideoBubble';
import { VoiceBubble } from './VoiceBubble';
import { cn } from '@/ui/cn';

export function BubbleContent({ bubble, actions, searchWords }: { bubble: MessageBubble; actions: BubbleActions; searchWords?: readonly string[] }) {
  const t = useRowT();
  switch (bubble.type) {
    case 'image':
      return (
        <ImageBubble
          fileId={bubble.fileId}
          imageUrl={bubble.imageUrl}
          thumbnailUrl={bubble.thumbnailUrl}
          width={bubble.width}
          height={bubble.height}
          onClick={() => actions.onImageClick?.(bubble)}
        />
      );
    case 'video':
      return <VideoBubble bubble={bubble} />;
    case 'voice':
      return <VoiceBubble audioUrl={bubble.audioUrl} fileId={bubble.fileId} durationSeconds={bubble.durationSeconds} mine={bubble.isMine} />;
    case 'file':
      return (
        <FileBubble
          fileName={bubble.fileName}
          fileSizeBytes={bubble.fileSizeBytes}
          mimeType={bubble.mimeType}
          downloadKey={downloadTaskKey('file', { fileId: bubble.fileId, url: bubble.fileUrl, messageId: bubble.id, fileName: bubble.fileName })}
          onOpen={() =>
            downloadFileBubble(
              { messageId: bubble.id, fileId: bubble.fileId, fileUrl: bubble.fileUrl, fileName: bubble.fileName, fileSizeBytes: bubble.fileSizeBytes, mimeType: bubble.mimeType },
              { t, notify: (text) => toast.error(text) },
            )
          }
        />
      );
    case 'sticker':
      return <StickerBubble bubble={bubble} />;
    case 'template':
      return <TemplateBubble bubble={bubble} onAction={(action) => actions.onTemplateAction?.(bubble, action)} />;
    case 'location':
      return <LocationBubble bubble={bubble} />;
    default:
      return (
        <div className={cn('rounded-lg px-3 py-2 text-sm', bubble.isMine ? 'bg-sky-500 text-white' : 'bg-white text-slate-800')} data-testid="message-list-text">
          <MessageText text={bubble.type === 'text' ? bubble.content : ''} searchWords={searchWords} />
        </div>
      );
  }
}
