// The texts of file and video cards: the type label, the shortened name, the size and duration.
import { extensionOf } from '../previews/message-preview';

const LABELS: ReadonlyArray<[RegExp, string]> = [
  [/^pptx?$/, 'PPT'],
  [/^docx?$/, 'DOC'],
  [/^xlsx?$/, 'XLS'],
  [/^pdf$/, 'PDF'],
  [/^(zip|rar|7z|tar|gz)$/, 'ZIP'],
  [/^(jpe?g|png|gif|bmp|webp|svg|heic)$/, 'IMG'],
  [/^(mp4|mov|avi|mkv|webm|m4v)$/, 'VID'],
  [/^(mp3|wav|m4a|aac|ogg|opus|amr)$/, 'AUD'],
];

/** PPT, DOC, XLS, PDF, ZIP, IMG, VID, AUD by extension, else its first four letters; without one by MIME type. */
export function fileTypeLabel(fileName: string | undefined, mimeType?: string): string {
  const ext = extensionOf(fileName);
  if (ext) return LABELS.find(([pattern]) => pattern.test(ext))?.[1] ?? ext.slice(0, 4).toUpperCase();
  const mime = (mimeType ?? '').toLowerCase();
  if (mime.startsWith('image/')) return 'IMG';
  if (mime.startsWith('video/')) return 'VID';
  if (mime.startsWith('audio/')) return 'AUD';
  return 'FILE';
}

const MAX_NAME = 25;

/** Names up to 25 characters stay; longer ones keep their start and, when they have one, the extension. */
export function shortFileName(fileName: string | undefined, unnamed: string): string {
  const name = (fileName ?? '').trim();
  if (!name) return unnamed;
  const chars = [...name];
  if (chars.length <= MAX_NAME) return name;
  const dot = name.lastIndexOf('.');
  if (dot <= 0 || dot === name.length - 1) return `${chars.slice(0, 22).join('')}...`;
  return `${chars.slice(0, 18).join('')}...${name.slice(dot + 1)}`;
}

const finiteSize = (bytes: number | undefined): bytes is number => typeof bytes === 'number' && Number.isFinite(bytes) && bytes >= 0;

/** A file card's size: B, KB, MB with one decimal; the caller's text when unknown. */
export function fileSizeText(bytes: number | undefined, unknown: string): string {
  if (!finiteSize(bytes)) return unknown;
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** A video card's size: B, K, M with one decimal; nothing when unknown. */
export function videoSizeText(bytes: number | undefined): string {
  if (!finiteSize(bytes)) return '';
  if (bytes < 1024) return `${bytes}B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)}K`;
  return `${(bytes / (1024 * 1024)).toFixed(1)}M`;
}

const two = (n: number) => String(n).padStart(2, '0');

/** Minutes and seconds, two digits each; nothing without a duration. */
export function durationText(seconds: number | undefined): string {
  if (typeof seconds !== 'number' || !Number.isFinite(seconds) || seconds <= 0) return '';
  const whole = Math.round(seconds);
  return `${two(Math.floor(whole / 60))}:${two(whole % 60)}`;
}

/** A bubble's time of day in the local zone: HH:mm. */
export function clockText(timestamp: string | number): string {
  const date = new Date(timestamp);
  if (Number.isNaN(date.getTime())) return '';
  return `${two(date.getHours())}:${two(date.getMinutes())}`;
}
