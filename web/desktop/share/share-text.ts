// What sharing a chat message puts on offer: which messages can be shared, their text, and the file name a
// shared media file gets.
import type { ChatMessage } from '@/data/records/types';

export const SHARE_TITLE = '分享消息';

const SHAREABLE = new Set<ChatMessage['type']>(['text', 'file', 'image', 'video', 'voice', 'location', 'sticker']);

export type ShareableMessage = Pick<ChatMessage, 'id' | 'type' | 'text' | 'attachment' | 'template' | 'location'>;

export const isShareableMessage = (message: Pick<ChatMessage, 'type'>): boolean => SHAREABLE.has(message.type);

const nonBlank = (value: string | undefined): string | undefined => (value && value.trim() ? value : undefined);

export function shareTextOf(message: ShareableMessage): string {
  const url = nonBlank(message.attachment?.fileUrl);
  switch (message.type) {
    case 'text':
    case 'system':
    case 'event':
    case 'recall':
      return message.text;
    case 'file':
      return nonBlank(message.attachment?.fileName) ?? '附件消息';
    case 'image':
      return url ?? '图片消息';
    case 'video':
      return url ?? '视频消息';
    case 'voice':
      return url ?? '语音消息';
    case 'template':
      return nonBlank(message.template?.title) ?? '模板消息';
    case 'location':
      return `[位置] ${nonBlank(message.location?.title) ?? message.location?.address ?? ''}`;
    default:
      return '消息';
  }
}

const MEDIA_NAMES: Partial<Record<ChatMessage['type'], (id: string) => string>> = {
  image: (id) => `image-${id}.jpg`,
  video: (id) => `video-${id}.mp4`,
  voice: (id) => `voice-${id}.m4a`,
};

export function sharedFileName(message: ShareableMessage): string {
  const named = MEDIA_NAMES[message.type];
  if (named) return named(message.id);
  return nonBlank(message.attachment?.fileName) ?? `file-${message.id}`;
}
