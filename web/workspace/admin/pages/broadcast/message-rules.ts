// A broadcast's messages: the four kinds a draft holds (text, image, file, template card with one to three
// buttons), when one is complete, how a stored entry becomes a draft message and a draft message the saved
// entry, and what the preview and the details show of each.

export const MAX_TEXT = 200;
export const MAX_BUTTONS = 3;
export const MAX_TEMPLATE_IMAGE_BYTES = 10 * 1024 * 1024;
export const MAX_TEMPLATE_IMAGE_SIDE = 10000;

export type MessageKind = 'text' | 'image' | 'file' | 'template';
export const MESSAGE_KINDS: MessageKind[] = ['text', 'image', 'file', 'template'];

/** A picture or file of a message: uploaded (id and address) or still only chosen (the raw file and a local preview). */
export interface Attachment {
  fileId: string;
  url: string;
  previewUrl: string;
  name: string;
  size: number;
  mimeType: string;
  rawFile: Blob | null;
}

export interface ButtonAction {
  type: 'link' | 'leadReason';
  url: string;
  leadReasonId: string;
  leadReasonName: string;
}

export interface TemplateButton {
  id: string;
  text: string;
  action: ButtonAction;
}

export interface MessageDraft {
  id: string;
  type: MessageKind;
  collapsed: boolean;
  text: string;
  image: Attachment;
  file: Attachment;
  templateTitle: string;
  templateSubtitle: string;
  templateImage: Attachment;
  templateButtons: TemplateButton[];
}

const randomPart = () => Math.random().toString(36).slice(2, 10).padEnd(8, '0');
export const newMessageId = () => `broadcast-message-${randomPart()}`;
export const emptyAttachment = (): Attachment => ({ fileId: '', url: '', previewUrl: '', name: '', size: 0, mimeType: '', rawFile: null });
export const newButton = (id = `template-button-${randomPart()}`): TemplateButton => ({ id, text: '', action: { type: 'link', url: '', leadReasonId: '', leadReasonName: '' } });

export function newMessage(type: MessageKind = 'text', id = newMessageId()): MessageDraft {
  return { id, type, collapsed: false, text: '', image: emptyAttachment(), file: emptyAttachment(), templateTitle: '', templateSubtitle: '', templateImage: emptyAttachment(), templateButtons: [] };
}

/** The text with a variable appended, a blank between when the text is not empty. */
export const appendVariable = (text: string, variable: string) => (text ? `${text} ${variable}` : variable);

/** A button's link: only a web address (http or https), never a script or another scheme. */
export function isSafeLink(value: string): boolean {
  try {
    const url = new URL(value.trim());
    return url.protocol === 'http:' || url.protocol === 'https:';
  } catch {
    return false;
  }
}

const hasPicture = (a: Attachment) => !!(a.url || a.previewUrl || a.rawFile);

export function buttonComplete(b: TemplateButton): boolean {
  if (!b.text.trim()) return false;
  return b.action.type === 'link' ? isSafeLink(b.action.url) : !!b.action.leadReasonId;
}

export function messageComplete(m: MessageDraft): boolean {
  switch (m.type) {
    case 'text':
      return !!m.text.trim() && m.text.length <= MAX_TEXT;
    case 'image':
      return hasPicture(m.image);
    case 'file':
      return !!(m.file.name || m.file.url || m.file.rawFile);
    case 'template':
      return !!m.templateTitle.trim() && hasPicture(m.templateImage) && m.templateButtons.length >= 1 && m.templateButtons.length <= MAX_BUTTONS && m.templateButtons.every(buttonComplete);
  }
}

/** Why a template picture is refused (its size in bytes, its dimensions or null when they could not be read). */
export function templateImageProblem(bytes: number, size: { width: number; height: number } | null): 'imageSizeLimitError' | 'imageDimensionReadError' | 'imageDimensionLimitError' | null {
  if (bytes > MAX_TEMPLATE_IMAGE_BYTES) return 'imageSizeLimitError';
  if (!size || !(size.width > 0) || !(size.height > 0)) return 'imageDimensionReadError';
  if (size.width > MAX_TEMPLATE_IMAGE_SIDE || size.height > MAX_TEMPLATE_IMAGE_SIDE) return 'imageDimensionLimitError';
  return null;
}

export const thumbnailOf = (url: string): string =>
  url.includes('/uploaded/') ? url.replace('/uploaded/', '/uploaded/thumb-') : url.includes('/broadcast/') ? url.replace('/broadcast/', '/broadcast/thumb-') : url;

const linkAction = (b: TemplateButton) =>
  b.action.type === 'link'
    ? { type: 'Url', label: b.text.trim(), url: b.action.url.trim() }
    : { type: 'Postback', label: b.text.trim(), displayText: b.text.trim(), data: JSON.stringify({ event: 'InboundReason', sourceId: b.action.leadReasonId }) };

function entryOf(m: MessageDraft): { type: string; content: Record<string, unknown> } | null {
  switch (m.type) {
    case 'text': {
      const text = m.text.trim();
      return text ? { type: 'Text', content: { text } } : null;
    }
    case 'image': {
      const url = m.image.url || m.image.previewUrl;
      return url ? { type: 'Image', content: { type: 'image', fileId: m.image.fileId, name: m.image.name || '未命名圖片', size: m.image.size || 0, url, thumbnailUrl: thumbnailOf(url) } } : null;
    }
    case 'file': {
      const f = m.file;
      if (!f.url && !f.name) return null;
      const mimeType = f.mimeType || (f.name.toLowerCase().endsWith('.pdf') ? 'application/pdf' : '');
      return { type: 'File', content: { type: 'file', fileId: f.fileId, name: f.name || '未命名附件', size: f.size, mimeType, url: f.url } };
    }
    case 'template': {
      const title = m.templateTitle.trim();
      if (!title) return null;
      return {
        type: 'Template',
        content: {
          type: 'Carousel', title, subTitle: m.templateSubtitle.trim(), text: '', fileId: m.templateImage.fileId, imageUrl: m.templateImage.url || m.templateImage.previewUrl,
          actions: m.templateButtons.filter((b) => b.text.trim()).map(linkAction),
        },
      };
    }
  }
}

/** The saved content: the kept messages in order, numbered from 1, each content as JSON text. */
export function contentOf(messages: readonly MessageDraft[]): { index: number; type: string; content: string }[] {
  return messages
    .map(entryOf)
    .filter((e): e is NonNullable<typeof e> => e !== null)
    .map((e, i) => ({ index: i + 1, type: e.type, content: JSON.stringify(e.content) }));
}

type Obj = Record<string, unknown>;
const parsedContent = (value: unknown): Obj => {
  if (typeof value !== 'string') return typeof value === 'object' && value ? (value as Obj) : {};
  try {
    const parsed: unknown = JSON.parse(value);
    return typeof parsed === 'object' && parsed ? (parsed as Obj) : { text: value };
  } catch {
    return { text: value };
  }
};
const str = (...values: unknown[]): string => (values.find((v) => typeof v === 'string' && v) as string | undefined) ?? '';
const lower = (value: unknown) => (typeof value === 'string' ? value.toLowerCase() : '');

function kindOf(type: unknown, c: Obj): MessageKind {
  const declared = lower(type);
  if (declared === 'image' || declared === 'file' || declared === 'template') return declared;
  const shape = lower(c.type) || lower(c.templateType);
  if (shape === 'carousel' || shape === 'template') return 'template';
  const mime = str(c.mimeType, c.contentType);
  if (mime.startsWith('image/')) return 'image';
  return mime ? 'file' : 'text';
}

const storedAttachment = (c: Obj): Attachment => {
  const url = str(c.fileUrl, c.url);
  return { fileId: str(c.fileId, c.id), url, previewUrl: url, name: str(c.fileName, c.name), size: typeof c.size === 'number' ? c.size : 0, mimeType: str(c.mimeType, c.contentType), rawFile: null };
};

/** A stored content entry as the draft message at a 1-based position. */
export function messageOfEntry(entry: { type?: unknown; content?: unknown }, position: number): MessageDraft {
  const c = parsedContent(entry.content);
  const kind = kindOf(entry.type, c);
  const message = newMessage(kind, `broadcast-message-${position}`);
  if (kind === 'text') return { ...message, text: str(c.text, c.content) };
  if (kind === 'image') return { ...message, image: storedAttachment(c) };
  if (kind === 'file') return { ...message, file: storedAttachment(c) };
  const imageUrl = str(c.imageUrl, c.thumbnailUrl, c.fileUrl);
  const actions = Array.isArray(c.actions) ? c.actions.filter((a): a is Obj => typeof a === 'object' && a !== null) : [];
  return {
    ...message,
    templateTitle: str(c.title, c.name),
    templateSubtitle: str(c.subTitle, c.subtitle),
    templateImage: { ...emptyAttachment(), fileId: str(c.fileId), url: imageUrl, previewUrl: imageUrl },
    templateButtons: actions.map((a, i) => {
      const data = parsedContent(a.data);
      const leadReason = lower(a.actionType) === 'leadreason' || lower(a.type) === 'postback';
      return {
        id: `template-button-${position}-${i + 1}`,
        text: str(a.text, a.label),
        action: { type: leadReason ? 'leadReason' : 'link', url: str(a.url, a.link), leadReasonId: str(a.leadReasonId, data.sourceId), leadReasonName: str(a.leadReasonName) },
      };
    }),
  };
}

/** What the preview and the details show of a message; null for an empty one. Names left empty take the page's fallback. */
export type MessageCard =
  | { kind: 'text'; text: string }
  | { kind: 'image'; url: string; name: string }
  | { kind: 'file'; name: string; size: number; mimeType: string }
  | { kind: 'template'; title: string; subtitle: string; imageUrl: string; buttons: string[] };

export function cardOf(m: MessageDraft): MessageCard | null {
  switch (m.type) {
    case 'text':
      return m.text.trim() ? { kind: 'text', text: m.text } : null;
    case 'image': {
      const url = m.image.url || m.image.previewUrl;
      return url ? { kind: 'image', url, name: m.image.name } : null;
    }
    case 'file':
      return m.file.name || m.file.url || m.file.rawFile ? { kind: 'file', name: m.file.name, size: m.file.size, mimeType: m.file.mimeType } : null;
    case 'template':
      return m.templateTitle.trim() || m.templateImage.url || m.templateImage.previewUrl || m.templateButtons.length
        ? { kind: 'template', title: m.templateTitle.trim(), subtitle: m.templateSubtitle.trim(), imageUrl: m.templateImage.url || m.templateImage.previewUrl, buttons: m.templateButtons.map((b) => b.text.trim()).filter(Boolean) }
        : null;
  }
}

/** A file's size: bytes below 1 KB, kilobytes with one decimal below 1 MB, else megabytes with two. */
export function fileSizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1024 / 1024).toFixed(2)} MB`;
}

/** The labels whose name holds the search text (trimmed, any case); all of them for an empty search. */
export function labelsMatching<T extends { name: string }>(labels: readonly T[], search: string): T[] {
  const needle = search.trim().toLowerCase();
  return needle ? labels.filter((l) => l.name.toLowerCase().includes(needle)) : [...labels];
}
