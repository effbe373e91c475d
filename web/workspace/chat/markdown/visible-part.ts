// A very long message is drawn a part at a time: what a reader sees first costs the page no more
// than an ordinary message, and each "show more" draws one more part beside the ones already drawn.

/** Characters in one part. */
export const TEXT_STEP = 20_000;
/** How far back from a part's limit a line break is looked for, so a part ends at the end of a line. */
const LINE_SEARCH = 2_000;

function partEnd(text: string, start: number): number {
  const limit = start + TEXT_STEP;
  if (text.length <= limit) return text.length;
  const lineEnd = text.lastIndexOf('\n', limit);
  if (lineEnd > start && lineEnd >= limit - LINE_SEARCH) return lineEnd + 1;
  // Never between the two halves of a character outside the basic plane.
  const code = text.charCodeAt(limit - 1);
  return code >= 0xd800 && code <= 0xdbff ? limit - 1 : limit;
}

/** The first `count` parts of `text`, and whether more follow. */
export function textParts(text: string, count: number): { parts: string[]; more: boolean } {
  const parts: string[] = [];
  let start = 0;
  while (start < text.length && parts.length < count) {
    const end = partEnd(text, start);
    parts.push(text.slice(start, end));
    start = end;
  }
  return { parts, more: start < text.length };
}
