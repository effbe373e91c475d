// The size of a pop-up mini-app: the catalogue's popupSize ({width, height} in pixels, as numbers or
// numeric texts, or a text such as "480x640"), kept inside the window with a margin all round; an app
// without a usable size gets the default.
export interface PopupBox {
  width: number;
  height: number;
}

export const DEFAULT_POPUP_BOX: PopupBox = { width: 480, height: 640 };
const MIN_BOX: PopupBox = { width: 240, height: 200 };
const MARGIN = 24;

const pixels = (value: unknown): number | null => {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? Number(value) : Number.NaN;
  return Number.isFinite(n) && n > 0 ? Math.round(n) : null;
};

function askedBox(popupSize: unknown): PopupBox | null {
  if (typeof popupSize === 'string') {
    const match = /^\s*(\d+(?:\.\d+)?)\s*[x×*,]\s*(\d+(?:\.\d+)?)\s*$/i.exec(popupSize);
    return match ? askedBox({ width: match[1], height: match[2] }) : null;
  }
  if (!popupSize || typeof popupSize !== 'object' || Array.isArray(popupSize)) return null;
  const { width, height } = popupSize as Record<string, unknown>;
  const [w, h] = [pixels(width), pixels(height)];
  return w && h ? { width: w, height: h } : null;
}

/** The pop-up's box for `popupSize` in a window of `viewport` size. */
export function popupBox(popupSize: unknown, viewport: PopupBox): PopupBox {
  const asked = askedBox(popupSize) ?? DEFAULT_POPUP_BOX;
  const fit = (side: keyof PopupBox) => Math.max(Math.min(asked[side], viewport[side] - 2 * MARGIN), Math.min(MIN_BOX[side], asked[side]));
  return { width: fit('width'), height: fit('height') };
}
