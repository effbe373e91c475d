/**
 * The beginning of a text for one-line uses (room previews, notifications, search): at most `max` UTF-16 units,
 * never ending inside a surrogate pair, with "…" when something was left out. A customer's text of megabytes is
 * never carried whole into them.
 */
export function textPrefix(text: string, max: number): string {
  if (text.length <= max) return text;
  const end = /[\uD800-\uDBFF]/.test(text.charAt(max - 1)) ? max - 1 : max;
  return `${text.slice(0, end)}…`;
}

/** How much of a message's text a preview carries. */
export const PREVIEW_TEXT_LIMIT = 500;

/**
 * How long a message's structured content may be to stand as a preview itself (the room list reads it back as
 * JSON); a longer one gives way to the preview of the message's text.
 */
export const STRUCTURED_PREVIEW_LIMIT = 4000;

/** How much of a message's text search looks at: a customer's text of megabytes is searched by its beginning. */
export const SEARCH_TEXT_LIMIT = 20000;
