// The letters and colour an avatar shows when it has no picture, or its picture failed.

const SEPARATORS = [' ', '-', '_', '(', '.'];

export const AVATAR_PALETTE = [
  '#1ABC9C',
  '#5DADE2',
  '#7FB3D5',
  '#F1C40F',
  '#C39BD3',
  '#D7B49E',
  '#F1948A',
  '#F5B041',
  '#85C1E9',
  '#AAB7B8',
  '#BFC9CA',
  '#A9CCE3',
  '#66CCCC',
  '#2ECC71',
] as const;

/** Two letters for a name: the first letters of its first two words, else its first two characters. */
export function avatarInitials(fallbackText: string | null | undefined): string {
  const text = (fallbackText ?? '').trim();
  if (!text) return 'U';
  for (const separator of SEPARATORS) {
    if (!text.includes(separator)) continue;
    const parts = text.split(separator).filter((part) => part.length > 0);
    // Whole characters, so a name starting with an emoji or a rare CJK character is not cut in half.
    if (parts.length >= 2) return (firstCharacter(parts[0]!) + firstCharacter(parts[1]!)).toUpperCase();
  }
  return Array.from(text).slice(0, 2).join('').toUpperCase();
}

function firstCharacter(text: string): string {
  return Array.from(text)[0] ?? '';
}

/** The given background, else a palette colour that stays the same for the same initials. */
export function avatarBackground(initials: string, given?: string | null): string {
  if (given) return given;
  let sum = 0;
  for (let i = 0; i < initials.length; i += 1) sum += initials.charCodeAt(i);
  return AVATAR_PALETTE[sum % AVATAR_PALETTE.length]!;
}
