// How large media bubbles are drawn. Pure, so the chat window, previews and tests agree.

export interface Size {
  width: number;
  height: number;
}

const SQUARE: Size = { width: 320, height: 320 };
const LONG_MAX_WIDTH = 560;
const LONG_MAX_HEIGHT = 720;
const LONG_MIN_SIDE = 168;
const BOX = 320;

const positive = (n: number | undefined): n is number => typeof n === 'number' && Number.isFinite(n) && n > 0;

/** Long pictures (screenshots of chats, receipts): flagged so, or one side at least three times the other. */
export function isLongPicture(width: number | undefined, height: number | undefined, flagged = false): boolean {
  if (flagged) return true;
  if (!positive(width) || !positive(height)) return false;
  return Math.max(width, height) >= 3 * Math.min(width, height);
}

/** The bubble size of a picture: long ones keep a readable short side, others fit a 320 px box. */
export function imageBubbleSize(width: number | undefined, height: number | undefined, flaggedLong = false): Size {
  if (!positive(width) || !positive(height)) return SQUARE;
  if (isLongPicture(width, height, flaggedLong)) return longPictureSize(width, height);
  const scale = BOX / Math.max(width, height);
  const side = (n: number) => Math.min(BOX, Math.max(1, Math.round(n * scale)));
  return { width: side(width), height: side(height) };
}

function longPictureSize(width: number, height: number): Size {
  const fit = Math.min(LONG_MAX_WIDTH / width, LONG_MAX_HEIGHT / height, 1);
  let w = Math.round(width * fit);
  let h = Math.round(height * fit);
  if (w <= 0 || h <= 0) return SQUARE;
  const shorter = Math.min(w, h);
  if (shorter < LONG_MIN_SIDE) {
    const candidates = [LONG_MIN_SIDE / shorter];
    if (w < LONG_MAX_WIDTH) candidates.push(LONG_MAX_WIDTH / w);
    if (h < LONG_MAX_HEIGHT) candidates.push(LONG_MAX_HEIGHT / h);
    const grow = Math.min(...candidates);
    if (Number.isFinite(grow) && grow > 1) {
      w = Math.min(LONG_MAX_WIDTH, Math.round(w * grow));
      h = Math.min(LONG_MAX_HEIGHT, Math.round(h * grow));
    }
  }
  return { width: Math.max(LONG_MIN_SIDE, w), height: Math.max(LONG_MIN_SIDE, h) };
}

/** A voice button grows with the recording: 140 px for a second, 240 px for a minute and longer. */
export function voiceBubbleWidth(durationSeconds: number | undefined): number {
  const seconds = typeof durationSeconds === 'number' && Number.isFinite(durationSeconds) ? durationSeconds : 1;
  const clamped = Math.min(60, Math.max(1, seconds));
  return 140 + (100 * (clamped - 1)) / 59;
}

/** The seconds on a voice button: rounded, 0 without a duration. */
export function voiceSecondsText(durationSeconds: number | undefined): string {
  const seconds = typeof durationSeconds === 'number' && Number.isFinite(durationSeconds) && durationSeconds > 0 ? Math.round(durationSeconds) : 0;
  return `${seconds}"`;
}

export const VIDEO_CARD: Size = { width: 405, height: 304 };
export const VIDEO_CARD_MIN: Size = { width: 240, height: 180 };
export const STICKER_SIZE = 180;
