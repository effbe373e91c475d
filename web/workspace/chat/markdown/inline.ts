// Inline markup of a markdown line: images, code, links, strong, strike and italic. The earliest
// match wins, on a tie the earlier pattern. A customer writes these texts, so the scan is linear in
// the line: every pattern's end is found through tables of the next closing character, built once
// per line, instead of searching on from each opener (thousands of unclosed "[a](" would otherwise
// each search to the end of the line).
import { safeTarget } from './targets';

export type Inline =
  | { kind: 'text'; text: string }
  | { kind: 'code'; text: string }
  | { kind: 'image'; alt: string; src: string }
  | { kind: 'link'; href: string; external: boolean; children: Inline[] }
  | { kind: 'strong' | 'strike' | 'italic'; children: Inline[] };

/** Markup nested deeper than this is shown as the text it is. */
export const MAX_INLINE_DEPTH = 6;

type Kind = 'image' | 'code' | 'link' | 'strong' | 'strike' | 'italic';

// Positions only: a text is cut out of the line once a match is taken, never for every attempt.
interface Match {
  kind: Kind;
  start: number;
  end: number;
  /** The label, alt text or inner text. */
  inner: [number, number];
  target: [number, number];
}

const NEWLINE = 10;

/** For each position, the first position at or after it holding `code` (or, with `orNewline`, a line
 * break; with `twice`, `code` followed by itself); the length when there is none. */
function nextOf(text: string, code: number, { orNewline = false, twice = false } = {}): Int32Array {
  const length = text.length;
  const next = new Int32Array(length + 2).fill(length);
  for (let i = length - 1; i >= 0; i--) {
    const c = text.charCodeAt(i);
    const hit = c === code ? !twice || text.charCodeAt(i + 1) === code : orNewline && c === NEWLINE;
    next[i] = hit ? i : next[i + 1]!;
  }
  return next;
}

/** A table built the first time an opener asks for it: most lines need few of them, many none. */
function lazily(build: () => Int32Array): () => Int32Array {
  let table: Int32Array | null = null;
  return () => (table ??= build());
}

/** The closings of one line, each table found once, when first needed. */
function scannerOf(text: string) {
  const n = text.length;
  const is = (i: number, ch: string) => text[i] === ch;
  const code = (ch: string) => ch.charCodeAt(0);
  const newline = lazily(() => nextOf(text, NEWLINE));
  const bracket = lazily(() => nextOf(text, code(']'), { orNewline: true }));
  const paren = lazily(() => nextOf(text, code(')'), { orNewline: true }));
  const tick = lazily(() => nextOf(text, code('`'), { orNewline: true }));
  const star = lazily(() => nextOf(text, code('*'), { orNewline: true }));
  const under = lazily(() => nextOf(text, code('_'), { orNewline: true }));
  const stars = lazily(() => nextOf(text, code('*'), { twice: true }));
  const unders = lazily(() => nextOf(text, code('_'), { twice: true }));
  const tildes = lazily(() => nextOf(text, code('~'), { twice: true }));
  const at = (table: () => Int32Array, i: number) => (i > n ? n : table()[i]!);

  // "[label](target)": the label runs to the first "]", the target to the first ")", neither over a line break.
  const link = (i: number, kind: 'link' | 'image', start: number): Match | null => {
    if (!is(i, '[')) return null;
    const close = at(bracket, i + 1);
    if (!is(close, ']') || !is(close + 1, '(')) return null;
    const end = at(paren, close + 2);
    if (!is(end, ')')) return null;
    return { kind, start, end: end + 1, inner: [i + 1, close], target: [close + 2, end] };
  };
  // A delimiter pair around at least one character, closed by the first closing pair on the line.
  const paired = (i: number, table: () => Int32Array, kind: 'strong' | 'strike'): Match | null => {
    const close = at(table, i + 3);
    if (close >= n || at(newline, i + 2) < close) return null;
    return { kind, start: i, end: close + 2, inner: [i + 2, close], target: [0, 0] };
  };
  // One character around at least one character that is neither it nor a line break.
  const single = (i: number, table: () => Int32Array, ch: string, kind: 'code' | 'italic'): Match | null => {
    const close = at(table, i + 1);
    if (close === i + 1 || !is(close, ch)) return null;
    return { kind, start: i, end: close + 1, inner: [i + 1, close], target: [0, 0] };
  };

  /** The match starting at `i`, trying the patterns in their order. */
  return (i: number): Match | null => {
    switch (text[i]) {
      case '!':
        return link(i + 1, 'image', i);
      case '`':
        return single(i, tick, '`', 'code');
      case '[':
        return link(i, 'link', i);
      case '*':
        return (is(i + 1, '*') ? paired(i, stars, 'strong') : null) ?? single(i, star, '*', 'italic');
      case '_':
        return (is(i + 1, '_') ? paired(i, unders, 'strong') : null) ?? single(i, under, '_', 'italic');
      case '~':
        return is(i + 1, '~') ? paired(i, tildes, 'strike') : null;
      default:
        return null;
    }
  };
}

function nodeOf(text: string, match: Match, depth: number): Inline {
  const whole = text.slice(match.start, match.end);
  const inner = text.slice(...match.inner);
  const target = text.slice(...match.target);
  switch (match.kind) {
    case 'image': {
      const src = safeTarget(target, 'image');
      return src ? { kind: 'image', alt: inner.trim(), src: src.href } : { kind: 'text', text: whole };
    }
    case 'code':
      return { kind: 'code', text: inner };
    case 'link': {
      const safe = safeTarget(target, 'link');
      if (!safe) return { kind: 'text', text: whole };
      return { kind: 'link', href: safe.href, external: safe.external, children: parseInline(inner, depth + 1) };
    }
    default:
      return { kind: match.kind, children: parseInline(inner, depth + 1) };
  }
}

/** Characters that can open markup; a line without any is its own text. */
const OPENER = /[!`[*_~]/;

export function parseInline(text: string, depth = 0): Inline[] {
  if (depth >= MAX_INLINE_DEPTH || !OPENER.test(text)) return text ? [{ kind: 'text', text }] : [];
  const out: Inline[] = [];
  const pushText = (piece: string) => {
    if (!piece) return;
    const last = out[out.length - 1];
    if (last?.kind === 'text') last.text += piece;
    else out.push({ kind: 'text', text: piece });
  };
  const matchAt = scannerOf(text);
  let pos = 0;
  for (let i = 0; i < text.length; i++) {
    const match = matchAt(i);
    if (!match) continue;
    pushText(text.slice(pos, match.start));
    const node = nodeOf(text, match, depth);
    if (node.kind === 'text') pushText(node.text);
    else out.push(node);
    pos = match.end;
    i = match.end - 1;
  }
  pushText(text.slice(pos));
  return out;
}

/** Whether the line holds markup that plain writing rarely produces: "**", "~~", code, a link or an image. */
export function hasInlineMarkup(text: string): boolean {
  const matchAt = scannerOf(text);
  for (let i = 0; i < text.length; i++) {
    const match = matchAt(i);
    if (match && match.kind !== 'italic' && !(match.kind === 'strong' && text[i] === '_')) return true;
  }
  return false;
}
