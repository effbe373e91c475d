// Text parameters cross the bridge as JSON text: JSON carries NUL characters, line breaks and
// every code point exactly. Only a lone surrogate has no UTF-8 form (the native JSON reader
// refuses it); such a text becomes U+FFFD there and travels in the base64 wrapper the native
// store also accepts.

const REPLACEMENT = '\uFFFD';

function isHighSurrogate(unit: number): boolean {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function isLowSurrogate(unit: number): boolean {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

/** Positions of the UTF-16 code units that do not belong to a surrogate pair. */
export function unpairedSurrogateIndexes(text: string): number[] {
  const found: number[] = [];
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    if (isHighSurrogate(unit) && i + 1 < text.length && isLowSurrogate(text.charCodeAt(i + 1))) {
      i += 1;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      found.push(i);
    }
  }
  return found;
}

type WellFormedString = string & { toWellFormed?: () => string; isWellFormed?: () => boolean };

const SURROGATE = /[\uD800-\uDFFF]/;

/** True when the text holds no unpaired surrogate. */
export function isWellFormedText(text: string): boolean {
  const native = (text as WellFormedString).isWellFormed;
  if (typeof native === 'function') return native.call(text);
  return !SURROGATE.test(text) || unpairedSurrogateIndexes(text).length === 0;
}

/** The text with every unpaired surrogate replaced by U+FFFD. */
export function toWellFormedText(text: string): string {
  const native = (text as WellFormedString).toWellFormed;
  if (typeof native === 'function') return native.call(text);
  const bad = new Set(unpairedSurrogateIndexes(text));
  if (bad.size === 0) return text;
  let out = '';
  for (let i = 0; i < text.length; i += 1) out += bad.has(i) ? REPLACEMENT : text[i];
  return out;
}

function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

export interface WrappedTextParam {
  __kovaDbParam: 'string';
  encoding: 'base64';
  value: string;
}

/** The wrapper the native store decodes back into the exact text. */
export function wrapTextParam(text: string): WrappedTextParam {
  const bytes = new TextEncoder().encode(toWellFormedText(text));
  return { __kovaDbParam: 'string', encoding: 'base64', value: bytesToBase64(bytes) };
}
