// Picking a picture or video with the desktop's own file dialog; the file's bytes come back through the
// shell's reader (which checks the file) as a page File. Outside the shell the caller falls back to the
// page's file input.
import { isDesktopShell } from '@/shell/shell';
import { invoke } from '@/framework';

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

interface MediaFileAnswer extends PickedMediaMeta {
  base64: string;
}

/** The bytes of base64 text, or of a base64 data URL (whose type is then the content's type). */
export function decodeBase64Content(content: string): { bytes: Uint8Array<ArrayBuffer>; type?: string } {
  const dataUrl = /^data:([^;,]*)(?:;[^,]*)?,/.exec(content);
  const binary = atob(dataUrl ? content.slice(dataUrl[0].length) : content);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return { bytes, type: dataUrl?.[1] || undefined };
}

/** `title` names the dialog after what the user asked for (the window manager shows it). */
export async function pickMediaFile(filters: DialogFilter[], title?: string): Promise<PickResult> {
  if (!isDesktopShell()) return { status: 'unsupported' };
  const picked = await invoke<string | string[] | null>('plugin:dialog|open', { options: { multiple: false, directory: false, filters, ...(title ? { title } : {}) } });
  const path = Array.isArray(picked) ? picked[0] : picked;
  if (!path) return { status: 'cancelled' };
  return { status: 'selected', ...(await readMediaFileForUpload(path)) };
}

/** A media file of the disk as a page File, read (and checked) by the shell. */
export async function readMediaFileForUpload(path: string): Promise<{ file: File; meta: PickedMediaMeta }> {
  const answer = await invoke<MediaFileAnswer>('read_media_file_for_upload', { path });
  const { bytes, type } = decodeBase64Content(answer.base64);
  const file = new File([bytes], answer.name, { type: answer.mimeType || type || 'application/octet-stream' });
  return { file, meta: { name: answer.name, mimeType: answer.mimeType, size: answer.size, extension: answer.extension } };
}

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
