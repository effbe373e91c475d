import { IMAGE_SCHEMES, LINK_SCHEMES, safeAddress } from '../content/addresses';
import { interpretMessageContent } from '../content/interpret';
import { getBossServiceNumberOwnerId } from './currentContext';
import { classifySender } from './enums';
import type { Attachment, ChatMessage, MessageType, TaskMessage, TemplateAction, TemplateCard } from './types';
import { firstText, int, isObj, millis, num, parseObj, text, type Obj } from '@/utilities/values';

const URL_KEYS = ['fileUrl', 'url', 'downloadUrl', 'path', 'uri'];
const THUMBNAIL_KEYS = ['thumbnailUrl', 'thumbUrl', 'thumbnail', 'previewUrl', 'coverUrl'];
const DURATION_KEYS = ['duration', 'durationSeconds', 'voiceDuration', 'videoDuration'];
const WIDTH_KEYS = ['width', 'videoWidth', 'imageWidth'];
const HEIGHT_KEYS = ['height', 'videoHeight', 'imageHeight'];

const firstOf = (content: Obj, keys: string[]) => firstText(...keys.map((k) => content[k]));
const firstNum = (content: Obj, keys: string[]) => keys.map((k) => num(content[k])).find((n) => n !== undefined);

function baseType(type: unknown): MessageType {
  const t = typeof type === 'string' ? type.toLowerCase() : '';
  if (t === 'audio') return 'voice';
  if (t === 'event') return 'system';
  return (['image', 'video', 'voice', 'file', 'sticker', 'template', 'system'] as const).find((k) => k === t) ?? 'text';
}

/** A text message whose content is a media description becomes that media. */
export function upgradeTextType(content: Obj): MessageType {
  const url = firstOf(content, URL_KEYS);
  const thumbnail = firstOf(content, THUMBNAIL_KEYS);
  if (!url && !thumbnail) return 'text';
  const mime = (firstText(content.mimeType, content.contentType, content.type) ?? '').toLowerCase();
  const width = firstNum(content, WIDTH_KEYS);
  const height = firstNum(content, HEIGHT_KEYS);
  if ((url ?? '').toLowerCase().includes('.gif') || mime.startsWith('image/')) return 'image';
  if (mime.startsWith('video/')) return 'video';
  if (mime.startsWith('audio/') || (firstNum(content, DURATION_KEYS) !== undefined && width === undefined && height === undefined)) return 'voice';
  if (width !== undefined || height !== undefined || thumbnail) return 'image';
  return 'file';
}

function contentText(raw: unknown, parsed: Obj | undefined): string {
  if (parsed) return firstText(parsed.text, parsed.content, parsed.msg, parsed.title) ?? '';
  return typeof raw === 'string' ? raw : '';
}

/** The attachment a media message's JSON content describes, under the usual alternative keys. */
export function attachmentOf(type: MessageType, content: Obj): Attachment {
  const out: Attachment = {};
  const put = <K extends keyof Attachment>(key: K, value: Attachment[K] | undefined) => {
    if (value !== undefined) out[key] = value;
  };
  const mime = firstText(content.mimeType, content.contentType);
  if (type === 'sticker') {
    put('stickerId', firstOf(content, ['id', 'stickerId']));
    put('packageId', firstOf(content, ['packageId', 'packageID', 'pkgId']));
    put('fileId', firstOf(content, ['fileId', 'id']));
    put('fileUrl', firstOf(content, URL_KEYS));
    put('thumbnailUrl', firstOf(content, THUMBNAIL_KEYS));
    put('mimeType', mime);
    return out;
  }
  put('fileId', firstOf(content, ['fileId', 'id']));
  put('fileKey', firstOf(content, ['fileKey']));
  put('bucketName', firstOf(content, ['bucketName']));
  put('fileName', firstOf(content, ['fileName', 'name', 'filename', 'originalName']));
  put('fileSize', firstNum(content, ['fileSize', 'size', 'fileLength']));
  put('fileUrl', firstOf(content, URL_KEYS));
  put('thumbnailUrl', firstOf(content, THUMBNAIL_KEYS));
  put('thumbnailSize', firstNum(content, ['thumbnailSize']));
  put('thumbnailWidth', firstNum(content, ['thumbnailWidth']));
  put('thumbnailHeight', firstNum(content, ['thumbnailHeight']));
  put('width', firstNum(content, WIDTH_KEYS));
  put('height', firstNum(content, HEIGHT_KEYS));
  put('duration', firstNum(content, DURATION_KEYS));
  put('mimeType', mime);
  return out;
}

/** A card written plainly in a template message's content. */
function contentCard(content: Obj): TemplateCard | undefined {
  const title = text(content.title);
  if (!title) return undefined;
  const card: TemplateCard = { title, orientation: content.orientation === 'horizontal' ? 'horizontal' : 'vertical' };
  if (text(content.subtitle)) card.subtitle = content.subtitle as string;
  if (text(content.description)) card.description = content.description as string;
  const cover = safeAddress(content.coverUrl, IMAGE_SCHEMES);
  if (cover) card.coverUrl = cover;
  if (Array.isArray(content.actions)) {
    card.actions = content.actions
      .filter((a): a is Obj => isObj(a) && typeof a.id === 'string' && typeof a.text === 'string')
      .map((a) => {
        const action: TemplateAction = { id: a.id as string, text: a.text as string };
        const href = safeAddress(a.href, LINK_SCHEMES);
        if (href) action.href = href;
        return action;
      });
  }
  return card;
}

function replyTarget(message: Obj): string | undefined {
  return text(message.nearMessageId) ?? text(parseObj(message.tag)?.replyToId);
}

export function mapBackendMessage(message: unknown): ChatMessage {
  const m: Obj = isObj(message) ? message : {};
  const raw = m.content;
  const parsed = parseObj(raw);
  const interpreted = interpretMessageContent(raw, {
    senderName: text(m.senderName),
    senderId: text(m.senderId),
    bossServiceNumberOwnerId: getBossServiceNumberOwnerId(),
  });
  const base = baseType(m.type);
  const upgraded = base === 'text' && parsed ? upgradeTextType(parsed) : base;
  const quickReply = parsed && isObj(parsed.quickReply) && Array.isArray(parsed.quickReply.items) && parsed.quickReply.items.length > 0;
  let type: MessageType = upgraded;
  if (interpreted?.type === 'text' && quickReply) type = 'text';
  else if (interpreted?.type === 'template') type = 'template';
  else if (interpreted?.type === 'event') type = 'event';
  const fallbackText = contentText(raw, parsed);
  const textValue =
    interpreted?.type === 'event'
      ? interpreted.text || interpreted.event.eventName || fallbackText
      : interpreted?.text || fallbackText;
  const sequence = int(m.sequence);
  const out: ChatMessage = {
    id: text(m.id) ?? '',
    roomId: text(m.roomId) ?? '',
    sender: classifySender(m.sourceType),
    type,
    text: textValue,
    createdAt: millis(m.sendTime) ?? Date.now(),
    status: 'sent',
    structuredContent: raw,
  };
  if (text(m.tenantId)) out.tenantId = m.tenantId as string;
  if (sequence !== undefined) {
    out.sequence = sequence;
    out.readSequence = sequence;
  }
  if (text(m.senderId)) out.senderId = m.senderId as string;
  if (text(m.senderName)) out.senderName = m.senderName as string;
  if (typeof m.flag === 'number' || typeof m.flag === 'string') out.flag = m.flag;
  if (parsed && ['image', 'video', 'voice', 'file', 'sticker'].includes(type)) out.attachment = attachmentOf(type, parsed);
  const template = interpreted?.type === 'template' ? interpreted.template : type === 'template' && parsed ? contentCard(parsed) : undefined;
  if (template) out.template = template;
  if (interpreted?.type === 'event') out.event = interpreted.event;
  const reply = replyTarget(m);
  if (reply) out.replyToId = reply;
  return out;
}

const BACKEND_TYPES: Partial<Record<MessageType, string>> = {
  image: 'Image', video: 'Video', voice: 'Voice', file: 'File', sticker: 'Sticker', template: 'Template', system: 'Event',
};

export function toBackendMessageType(type: MessageType | string): string {
  return BACKEND_TYPES[type as MessageType] ?? 'Text';
}

type Outgoing = Pick<ChatMessage, 'type' | 'text' | 'attachment' | 'template' | 'templateContent'>;

const MEDIA_FIELDS: Array<[string, keyof Attachment]> = [
  ['fileId', 'fileId'], ['fileKey', 'fileKey'], ['bucketName', 'bucketName'], ['size', 'fileSize'], ['name', 'fileName'], ['url', 'fileUrl'],
  ['width', 'width'], ['height', 'height'], ['duration', 'duration'], ['thumbnailSize', 'thumbnailSize'], ['thumbnailWidth', 'thumbnailWidth'],
  ['thumbnailHeight', 'thumbnailHeight'], ['thumbnailUrl', 'thumbnailUrl'],
];

export function toBackendMessageContent(message: Outgoing): Record<string, unknown> {
  const attachment = message.attachment ?? {};
  switch (message.type) {
    case 'sticker':
      return { id: attachment.stickerId ?? attachment.fileId ?? '', packageId: attachment.packageId };
    case 'image':
    case 'video':
    case 'voice':
    case 'file': {
      const out: Record<string, unknown> = {};
      if (message.type !== 'file') out.type = message.type === 'image' ? 'image' : toBackendMessageType(message.type).toLowerCase();
      for (const [key, field] of MEDIA_FIELDS) if (attachment[field] !== undefined) out[key] = attachment[field];
      return out;
    }
    case 'template':
      return (message.templateContent ?? message.template ?? { title: message.text || '模板消息' }) as Record<string, unknown>;
    default:
      return { text: message.text };
  }
}

/** A message of a task conversation as the task screens hold it. */
export function toTaskMessage(message: ChatMessage): TaskMessage {
  const raw = message.structuredContent;
  const content =
    message.type !== 'text' && message.attachment
      ? JSON.stringify(message.attachment)
      : typeof raw === 'string'
        ? raw
        : isObj(raw)
          ? JSON.stringify(raw)
          : message.text;
  const time = new Date(message.createdAt).toISOString();
  const out: TaskMessage = { id: message.id, content, text: message.text, createdAt: time, time, isSelf: message.sender === 'me', type: message.type };
  if (message.senderId) out.senderId = message.senderId;
  if (message.senderName) out.senderName = message.senderName;
  if (message.senderAvatar) out.senderAvatar = message.senderAvatar;
  if (message.attachment) out.attachment = message.attachment;
  return out;
}
