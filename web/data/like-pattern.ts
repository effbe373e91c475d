// Search text goes into LIKE patterns literally: its own %, _ and \ never act as wildcards.
// Use as `column LIKE ? ESCAPE '\'` with containsPattern(text) bound to the placeholder.

export const LIKE_ESCAPE = "ESCAPE '\\'";

export function escapeLike(text: string): string {
  return text.replace(/[\\%_]/g, (ch) => `\\${ch}`);
}

/** Matches every value that contains the text. */
export function containsPattern(text: string): string {
  return `%${escapeLike(text)}%`;
}
