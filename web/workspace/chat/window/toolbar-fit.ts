// How many mini-app buttons fit into a chat window's header: the free width is what is left of the header's
// right half once the centred title, the fixed buttons and the margins are taken away.

/** Width a button is assumed to take while it has not been measured yet. */
export const UNMEASURED_BUTTON_WIDTH = 28;

/** Half the header, less half the title (at most half the header less 12), less 12, the fixed buttons and 8; floored. */
export function freeToolbarWidth(headerWidth: number, titleWidth: number, fixedButtonsWidth: number): number {
  const half = headerWidth / 2;
  return Math.floor(half - Math.min(titleWidth / 2, half - 12) - 12 - fixedButtonsWidth - 8);
}

/**
 * The number of buttons shown, in order: while their measured widths fit (the first always), or, without
 * measurements, one per 28 px. The others go to the overflow menu.
 */
export function fittingButtons(count: number, freeWidth: number, measuredWidths?: readonly number[]): number {
  if (count <= 0) return 0;
  const measured = measuredWidths && measuredWidths.length >= count && measuredWidths.slice(0, count).every((w) => Number.isFinite(w) && w > 0);
  if (!measured) return Math.min(count, Math.max(1, Math.floor(freeWidth / UNMEASURED_BUTTON_WIDTH)));
  let used = measuredWidths[0]!;
  let shown = 1;
  while (shown < count && used + measuredWidths[shown]! <= freeWidth) {
    used += measuredWidths[shown]!;
    shown += 1;
  }
  return shown;
}
