// The one-line preview of a room's or a task's last message. A stored last message is plain text
// or a JSON object text; either way the line never shows raw JSON.
import { interpretMessageContent } from '@/data/content';
import { asObject, firstStr, isObj, str, type Obj } from '@/utilities/json-values';
import type { MessageTextContext } from './context';
import { eventDefaultText, isKnownEventName, looksLikeEventName, usableEventText } from './event-texts';
import { eventPreview, interpretContextOf } from './event-preview';
import { fileText } from './file-size';
import { replaceMemberIds } from './member-ids';
import { localizeSystemText } from './system-text';

export interface PreviewSource {
  lastMessage?: string | null;
  messageSource?: string | null;
  secretaryName?: string | null;
}

const UNKNOWN = '未知消息';

const PLAIN_PLACEHOLDERS: ReadonlyArray<[string, string]> = [
  ['[視頻]', '[影片]'],
  ['[图片]', '[圖片]'],
  ['[语音]', '[語音]'],
  ['[模板消息]', '[卡片]'],
];

function plainPreview(text: string, context: MessageTextContext): string {
  let out = text;
  const trimmed = out.trim();
  if (trimmed.startsWith('[文件]')) {
    const name = trimmed.slice('[文件]'.length).trim();
    out = name ? `📎${name}` : '[檔案]';
  }
  for (const [from, to] of PLAIN_PLACEHOLDERS) out = out.split(from).join(to);
  const word = out.trim();
  if (looksLikeEventName(word) && isKnownEventName(word)) {
    const interpreted = interpretMessageContent({ eventName: word }, interpretContextOf(context));
    out = interpreted?.type === 'event' && usableEventText(interpreted.text, word) ? interpreted.text : eventDefaultText(word);
  }
  return replaceMemberIds(out, context);
}

/** A text field worth showing: not blank, and not an empty JSON object or list. */
function usable(value: unknown): string | undefined {
  const s = str(value);
  return s === undefined || s === '{}' || s === '[]' ? undefined : s;
}

function firstUsableText(objects: Array<Obj | undefined>): string | undefined {
  for (const object of objects) {
    if (!object) continue;
    for (const key of ['text', 'content', 'msg', 'title']) {
      const value = object[key];
      if (typeof value !== 'string') continue;
      const text = usable(value);
      if (text && !text.startsWith('{')) return text;
    }
  }
  return undefined;
}

function isSticker(object: Obj | undefined): boolean {
  if (!object) return false;
  if (str(object.type)?.toLowerCase() === 'sticker') return true;
  return str(object.packageId) !== undefined && (str(object.id) !== undefined || str(object.stickerId) !== undefined);
}

const MEDIA_KEYS = ['fileUrl', 'url', 'thumbnailUrl', 'fileName', 'name', 'mimeType', 'contentType', 'fileSize', 'size', 'width', 'height', 'fileId'];
const IMAGE_EXT = new Set(['jpg', 'jpeg', 'png', 'gif', 'bmp', 'webp', 'svg']);
const VIDEO_EXT = new Set(['mp4', 'mov', 'avi', 'mkv', 'webm', 'm4v']);
const AUDIO_EXT = new Set(['mp3', 'wav', 'm4a', 'aac', 'ogg', 'opus']);

/** The extension of a file name or address, read without its query or fragment. */
export function extensionOf(nameOrUrl: string | undefined): string {
  const path = (nameOrUrl ?? '').split(/[?#]/)[0]!;
  const dot = path.lastIndexOf('.');
  return dot >= 0 && dot > path.lastIndexOf('/') ? path.slice(dot + 1).toLowerCase() : '';
}

function mediaPreview(media: Obj): string {
  const mime = (firstStr(media.mimeType, media.contentType) ?? '').toLowerCase();
  const name = firstStr(media.fileName, media.name);
  const ext = extensionOf(name ?? firstStr(media.fileUrl, media.url));
  if (mime.startsWith('image/') || IMAGE_EXT.has(ext)) return '[圖片]';
  if (mime.startsWith('video/') || VIDEO_EXT.has(ext)) return '[影片]';
  if (mime.startsWith('audio/') || AUDIO_EXT.has(ext)) return '[語音]';
  return fileText(name, media.fileSize ?? media.size);
}

function jsonTypePreview(message: Obj, content: Obj | undefined): string {
  const postback = [message, content].map((o) => (o && isObj(o.postback) ? o.postback : undefined)).find(Boolean);
  return firstStr(postback?.displayText, postback?.title, message.displayText, content?.displayText) ?? '[JSON]';
}

function otherPreview(message: Obj, content: Obj | undefined, textObject: Obj | undefined, context: MessageTextContext): string {
  for (const candidate of [message, content, textObject]) {
    if (!candidate) continue;
    const interpreted = interpretMessageContent(candidate, interpretContextOf(context));
    if (interpreted?.type === 'event') return eventPreview(candidate, context);
    if (interpreted?.type === 'template') return '[卡片]';
    if (interpreted?.type === 'text' && usable(interpreted.text) && !interpreted.text.startsWith('{')) return interpreted.text;
  }
  const media = [content, textObject, message].find((o) => o && MEDIA_KEYS.some((k) => o[k] !== undefined && o[k] !== null && o[k] !== ''));
  if (media) return mediaPreview(media);
  return firstUsableText([textObject, content, message]) ?? UNKNOWN;
}

function jsonPreview(message: Obj, context: MessageTextContext): string {
  const content = asObject(message.content);
  const textObject = asObject(message.text);
  const type = str(message.type)?.toLowerCase() ?? '';
  if (type === 'sticker' || isSticker(message) || isSticker(content) || isSticker(textObject)) return '[貼圖]';
  switch (type) {
    case 'event':
      return eventPreview(message, context);
    case 'text':
      return (typeof message.text === 'string' ? usable(message.text) : undefined) ?? (typeof content?.text === 'string' ? usable(content.text) : undefined) ?? firstUsableText([textObject, content, message]) ?? UNKNOWN;
    case 'image':
      return '[圖片]';
    case 'video':
      return '[影片]';
    case 'audio':
      return '[語音]';
    case 'voice':
      return '[錄音]';
    case 'action':
      return '[操作]';
    case 'at':
      return '[提及]';
    case 'json':
      return jsonTypePreview(message, content);
    case 'template':
      return '[卡片]';
    case 'location':
      return '[位置]';
    case 'file': {
      const source = content ?? message;
      return fileText(firstStr(source.fileName, source.name, message.fileName, message.name), source.fileSize ?? source.size ?? message.fileSize ?? message.size);
    }
    default:
      return otherPreview(message, content, textObject, context);
  }
}

/** The JSON object of a stored last message, when it is one. */
function storedObject(text: string): Obj | undefined {
  return text.trim().startsWith('{') ? asObject(text) : undefined;
}

export function rawMessagePreview(lastMessage: string | null | undefined, context: MessageTextContext = {}): string {
  const text = lastMessage ?? '';
  if (!text.trim()) return '';
  const object = storedObject(text);
  return object ? jsonPreview(object, context) : plainPreview(text, context);
}

function isCurrentUser(id: string | undefined, context: MessageTextContext): boolean {
  return !!id && (id === context.currentUserId || (context.currentUserIds?.has(id) ?? false));
}

// The user as the sender of a preview: "我" in Chinese, "Me" in English.
const meText = (context: MessageTextContext): string => (context.t ? context.t('list.me') : '我');

function senderOf(object: Obj, context: MessageTextContext): string | undefined {
  if (isCurrentUser(str(object.senderId), context)) return meText(context);
  const sender = isObj(object.sender) ? object.sender : undefined;
  return firstStr(object.senderName, sender?.name, asObject(object.content)?.senderName);
}

export function formatMessagePreview(room: PreviewSource, context: MessageTextContext = {}): string {
  const raw = rawMessagePreview(room.lastMessage, context);
  let text = context.t ? localizeSystemText(raw, context.t) : raw;
  if (!text.trim()) text = context.t ? context.t('fallback.noMessage') : '暂无消息';
  const secretary = room.secretaryName?.trim();
  if (room.messageSource === 'secretary' && secretary) return `${secretary}: ${text}`;
  if (room.messageSource === 'me') return `${meText(context)}: ${text}`;
  if (context.includeSenderPrefix) {
    const object = storedObject(room.lastMessage ?? '');
    const sender = object ? senderOf(object, context) : undefined;
    if (sender) return `${sender}: ${text}`;
  }
  return text;
}
