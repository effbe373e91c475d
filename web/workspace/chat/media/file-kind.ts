// Which files the preview dialog shows itself; everything else goes to the system.
import { extensionOf } from '../previews/message-preview';

export type PreviewKind = 'image' | 'video' | 'audio' | 'pdf';

const BY_EXTENSION: Record<string, PreviewKind> = {
  jpg: 'image', jpeg: 'image', png: 'image', gif: 'image', webp: 'image', bmp: 'image', svg: 'image',
  mp4: 'video', webm: 'video', mov: 'video', m4v: 'video', avi: 'video', mkv: 'video',
  mp3: 'audio', wav: 'audio', m4a: 'audio', aac: 'audio', ogg: 'audio',
  pdf: 'pdf',
};

/** Declared types that say nothing about what a file is. */
const UNTYPED = new Set(['', 'application/octet-stream', 'binary/octet-stream']);

export function previewKindOf(mimeType: string | undefined, fileNameOrUrl: string | undefined): PreviewKind | undefined {
  const mime = (mimeType ?? '').trim().toLowerCase();
  if (mime.startsWith('image/')) return 'image';
  if (mime.startsWith('video/')) return 'video';
  if (mime.startsWith('audio/')) return 'audio';
  if (mime === 'application/pdf') return 'pdf';
  const ext = extensionOf(fileNameOrUrl);
  if (!Object.prototype.hasOwnProperty.call(BY_EXTENSION, ext)) return undefined;
  // A name ending in .pdf whose sender declared another type (a page, a script) is not shown in the
  // frame as a PDF: it goes to the system like any other file. Only a file without a type of its own
  // is taken for a PDF by its name.
  if (BY_EXTENSION[ext] === 'pdf' && !UNTYPED.has(mime)) return undefined;
  return BY_EXTENSION[ext];
}

/** Drawn in the long-picture layout: flagged so, or one side at least 2.5 times the other. */
export function isLongImage(flag: boolean | undefined, width?: number, height?: number): boolean {
  if (flag) return true;
  if (!width || !height || width <= 0 || height <= 0) return false;
  return height >= 2.5 * width || width >= 2.5 * height;
}
