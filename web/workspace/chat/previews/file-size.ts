// Sizes as the previews write them: 512B, 2.0K, 1.5M, 3.2G.

/** A size from a number or a numeric text; negative, blank or unreadable gives undefined. */
export function sizeOf(value: unknown): number | undefined {
  const n = typeof value === 'string' && value.trim() ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) && n >= 0 ? n : undefined;
}

export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes}B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)}K`;
  if (bytes < 1024 * 1024 * 1024) return `${(bytes / (1024 * 1024)).toFixed(1)}M`;
  return `${(bytes / (1024 * 1024 * 1024)).toFixed(1)}G`;
}

/** "📎" and the name (and the size when known), else "[檔案]". */
export function fileText(name: string | undefined, size: unknown): string {
  const trimmed = name?.trim();
  if (!trimmed) return '[檔案]';
  const bytes = sizeOf(size);
  return bytes === undefined ? `📎${trimmed}` : `📎${trimmed} ${formatFileSize(bytes)}`;
}
