// Inline markup of a markdown line: images, code, links, strong, strike and italic. The earliest
// match wins, on a tie the earlier pattern; each pattern's next match is remembered, so a long
// line is scanned once per pattern rather than once per piece.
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

const PATTERNS: ReadonlyArray<[Kind, RegExp]> = [
  ['image', /!\[([^\]\n]*)\]\(([^)\n]*)\)/g],
  ['code', /`([^`\n]+)`/g],
  ['link', /\[([^\]\n]*)\]\(([^)\n]*)\)/g],
  ['strong', /\*\*([^\n]+?)\*\*|__([^\n]+?)__/g],
  ['strike', /~~([^\n]+?)~~/g],
  ['italic', /\*([^*\n]+)\*|_([^_\n]+)_/g],
];

function nodeOf(kind: Kind, match: RegExpExecArray, depth: number): Inline {
  const whole = match[0];
  switch (kind) {
    case 'image': {
      const src = safeTarget(match[2]!, 'image');
      return src ? { kind: 'image', alt: match[1]!.trim(), src: src.href } : { kind: 'text', text: whole };
    }
    case 'code':
      return { kind: 'code', text: match[1]! };
    case 'link': {
      const target = safeTarget(match[2]!, 'link');
      if (!target) return { kind: 'text', text: whole };
      return { kind: 'link', href: target.href, external: target.external, children: parseInline(match[1]!, depth + 1) };
    }
    default:
      return { kind, children: parseInline(match[1] ?? match[2] ?? '', depth + 1) };
  }
}

export function parseInline(text: string, depth = 0): Inline[] {
  if (depth >= MAX_INLINE_DEPTH) return text ? [{ kind: 'text', text }] : [];
  const out: Inline[] = [];
  const pending: Array<RegExpExecArray | null | undefined> = PATTERNS.map(() => undefined);
  let pos = 0;
  const pushText = (piece: string) => {
    if (!piece) return;
    const last = out[out.length - 1];
    if (last?.kind === 'text') last.text += piece;
    else out.push({ kind: 'text', text: piece });
  };
  while (pos < text.length) {
    let best = -1;
    for (let k = 0; k < PATTERNS.length; k++) {
      let match = pending[k];
      if (match === undefined || (match !== null && match.index < pos)) {
        const pattern = PATTERNS[k]![1];
        pattern.lastIndex = pos;
        match = pattern.exec(text);
        pending[k] = match;
      }
      if (match && (best < 0 || match.index < pending[best]!.index)) best = k;
    }
    if (best < 0) break;
    const match = pending[best]!;
    pushText(text.slice(pos, match.index));
    const node = nodeOf(PATTERNS[best]![0], match, depth);
    if (node.kind === 'text') pushText(node.text);
    else out.push(node);
    pos = match.index + match[0].length;
  }
  pushText(text.slice(pos));
  return out;
}
