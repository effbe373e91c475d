// The rules of labels as the customer screens and the end-service dialog show them: a stable colour per
// name, and what the tag field suggests, may create and may still add.

export const LABEL_PALETTE = ['#ef4444', '#f97316', '#f59e0b', '#10b981', '#14b8a6', '#0ea5e9', '#6366f1', '#8b5cf6', '#ec4899', '#475569'] as const;

/** A label as the tag field and the drawer see it. */
export interface LabelOption {
  id: string;
  name: string;
  color?: string;
  description?: string;
}

export const TAG_NAME_MAX_LENGTH = 10;
/** From this many characters on the field shows how many of the ten are used. */
export const TAG_COUNTER_FROM = 8;

/** The palette colour of a name at a position: the sum of its UTF-16 code units plus the position. */
export function labelColor(name: string, position = 0): string {
  let sum = position;
  for (let i = 0; i < name.length; i += 1) sum += name.charCodeAt(i);
  return LABEL_PALETTE[((sum % LABEL_PALETTE.length) + LABEL_PALETTE.length) % LABEL_PALETTE.length]!;
}

/** A label's own colour, else its palette colour. */
export const colorOfLabel = (label: LabelOption, position: number): string => label.color?.trim() || labelColor(label.name, position);

/** Characters as the user sees them (code points), so a character outside the basic plane counts once. */
export const codePointLength = (text: string): number => Array.from(text).length;

/** Whether a label name (as it would be saved, trimmed) is longer than a label name may be. */
export const tagNameTooLong = (name: string): boolean => codePointLength(name.trim()) > TAG_NAME_MAX_LENGTH;

/** The text cut to `max` code points; never splits a character. */
export const capCodePoints = (text: string, max: number): string => {
  const points = Array.from(text);
  return points.length <= max ? text : points.slice(0, max).join('');
};

export interface TagSuggestions {
  matches: LabelOption[];
  first: LabelOption | undefined;
  canCreate: boolean;
}

/** What the field offers for an input: matches ignoring case, the first one not yet selected, and whether it may create. */
export function tagSuggestions(allTags: LabelOption[], selected: readonly string[], input: string): TagSuggestions {
  const query = input.trim().toLowerCase();
  if (!query) return { matches: [], first: undefined, canCreate: false };
  const matches = allTags.filter((tag) => tag.name.toLowerCase().includes(query));
  const chosen = new Set(selected);
  return {
    matches,
    first: matches.find((tag) => !chosen.has(tag.name)),
    canCreate: !allTags.some((tag) => tag.name.toLowerCase() === query),
  };
}

export const atTagLimit = (selectedCount: number, maxTags: number | undefined): boolean => maxTags !== undefined && selectedCount >= maxTags;

/** The trimmed name to add, or nothing when it is blank, already selected or over the limit. */
export function tagToAdd(name: string, selected: readonly string[], maxTags: number | undefined): string | null {
  const trimmed = name.trim();
  if (!trimmed || selected.includes(trimmed) || atTagLimit(selected.length, maxTags)) return null;
  return trimmed;
}
