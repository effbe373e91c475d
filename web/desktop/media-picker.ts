// Picking a picture or video with the desktop's own file dialog. The shell checks the chosen file (as it
// checks an upload) and lends it to this page alone, once: the page reads its bytes as a stream from the
// one-time address it is given. Outside the shell the caller falls back to the page's file input.
import { isDesktopShell } from '@/shell/shell';
import { invoke } from '@/framework';
import { onSessionReset } from '@/auth/session-reset';
import { offerShellScaling } from '@/data/upload';

export const IMAGE_EXTENSIONS = ['avif', 'bmp', 'gif', 'heic', 'heif', 'jpeg', 'jpg', 'png', 'svg', 'webp'];
export const VIDEO_EXTENSIONS = ['3g2', '3gp', 'avi', 'm4v', 'mkv', 'mov', 'mp4', 'mpeg', 'mpg', 'ogv', 'webm'];

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export const MEDIA_FILTERS: DialogFilter[] = [
  { name: 'Media files', extensions: [...IMAGE_EXTENSIONS, ...VIDEO_EXTENSIONS] },
  { name: 'Images', extensions: IMAGE_EXTENSIONS },
  { name: 'Videos', extensions: VIDEO_EXTENSIONS },
];
export const IMAGE_FILTERS: DialogFilter[] = [{ name: 'Images', extensions: IMAGE_EXTENSIONS }];

/** What the page's file input accepts when the dialog cannot be used. */
export const MEDIA_INPUT_ACCEPT = ['image/*', 'video/*', ...[...IMAGE_EXTENSIONS, ...VIDEO_EXTENSIONS].map((e) => `.${e}`)].join(',');

export interface PickedMediaMeta {
  name: string;
  mimeType: string;
  size: number;
  extension: string;
}

export type PickResult = { status: 'unsupported' } | { status: 'cancelled' } | { status: 'selected'; file: File; meta: PickedMediaMeta };

/** A chosen file as the shell lends it: what it is, the one-time address of its bytes and, for a picture, of it scaled. */
export interface LentMediaFile extends PickedMediaMeta {
  url: string;
  scaledUrl?: string;
}

/** The bytes of base64 text, or of a base64 data URL (whose type is then the content's type). */
export function decodeBase64Content(content: string): { bytes: Uint8Array<ArrayBuffer>; type?: string } {
  const dataUrl = /^data:([^;,]*)(?:;[^,]*)?,/.exec(content);
  const binary = atob(dataUrl ? content.slice(dataUrl[0].length) : content);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return { bytes, type: dataUrl?.[1] || undefined };
}

/** The desktop dialog; the chosen file lent to the page, or null when the user cancelled. */
export function chooseMediaFile(filters: DialogFilter[], title?: string): Promise<LentMediaFile | null> {
  return invoke<LentMediaFile | null>('plugin:dialog|open', { options: { multiple: false, directory: false, grant: true, filters, ...(title ? { title } : {}) } });
}

/** A lent file's bytes as a page File; the shell's refusal (already read, expired, changed) as the error. */
export async function readLentFile(lent: LentMediaFile): Promise<File> {
  const response = await fetch(lent.url);
  if (!response.ok) throw new Error(await response.text());
  const blob = await response.blob();
  const file = new File([blob], lent.name, { type: lent.mimeType || blob.type || 'application/octet-stream' });
  if (lent.scaledUrl) offerShellScaling(file, lent.scaledUrl);
  return file;
}

/** `title` names the dialog after what the user asked for (the window manager shows it). */
export async function pickMediaFile(filters: DialogFilter[], title?: string): Promise<PickResult> {
  if (!isDesktopShell()) return { status: 'unsupported' };
  const lent = await chooseMediaFile(filters, title);
  if (!lent) return { status: 'cancelled' };
  const { name, mimeType, size, extension } = lent;
  return { status: 'selected', file: await readLentFile(lent), meta: { name, mimeType, size, extension } };
}

// A pick the page never read is not left for whoever signs in next.
onSessionReset(() => {
  if (isDesktopShell()) invoke('plugin:dialog|revoke_grants').catch((error: unknown) => console.warn('[MediaFilePicker] revoke picks failed', error));
});

export const pickMediaFiles = (title?: string): Promise<PickResult> => pickMediaFile(MEDIA_FILTERS, title);
export const pickImageFile = (title?: string): Promise<PickResult> => pickMediaFile(IMAGE_FILTERS, title);

/**
 * The callers' rule: the dialog's file goes to `onFile`; cancelled does nothing; no dialog (or any failure)
 * opens the page's own file input instead.
 */
export async function pickWithFallback(pick: () => Promise<PickResult>, onFile: (file: File) => void, openFileInput: () => void): Promise<void> {
  let result: PickResult;
  try {
    result = await pick();
  } catch (error) {
    console.warn('[MediaFilePicker] native pick failed, using the file input', error);
    result = { status: 'unsupported' };
  }
  if (result.status === 'selected') onFile(result.file);
  else if (result.status === 'unsupported') openFileInput();
}
