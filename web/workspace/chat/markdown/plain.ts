// Plain text inside a message: web and e-mail addresses become links, search words are marked.
// Search words are taken literally (escaped), never as patterns.

export type PlainPiece = { kind: 'text'; text: string } | { kind: 'mark'; text: string } | { kind: 'link'; href: string; text: string };

// Bounded parts keep a long run of letters without "@" from being rescanned at every position.
const ADDRESS = /https?:\/\/[^\s<>"'`]+|[A-Za-z0-9._%+-]{1,64}@[A-Za-z0-9-]{1,63}(?:\.[A-Za-z0-9-]{1,63}){0,8}\.[A-Za-z]{2,24}/g;
const TRAILING = /[.,;:!?'")\]}，。！？、；：）】》」』]+$/;

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\/-]/g, '\\$&');
}

/** One pattern for the search words (trimmed, blanks dropped, longest first), or null without any. */
export function searchPattern(words: readonly string[] | undefined): RegExp | null {
  const list = [...new Set((words ?? []).map((w) => w.trim()).filter(Boolean))].sort((a, b) => b.length - a.length);
  return list.length ? new RegExp(list.map(escapeRegExp).join('|'), 'gi') : null;
}

function marked(text: string, pattern: RegExp | null): PlainPiece[] {
  if (!pattern) return text ? [{ kind: 'text', text }] : [];
  const out: PlainPiece[] = [];
  let pos = 0;
  pattern.lastIndex = 0;
  for (let m = pattern.exec(text); m; m = pattern.exec(text)) {
    if (m[0] === '') {
      pattern.lastIndex++;
      continue;
    }
    if (m.index > pos) out.push({ kind: 'text', text: text.slice(pos, m.index) });
    out.push({ kind: 'mark', text: m[0] });
    pos = m.index + m[0].length;
  }
  if (pos < text.length) out.push({ kind: 'text', text: text.slice(pos) });
  return out;
}

function linkOf(found: string): { href: string; text: string } | undefined {
  if (found.includes('://')) {
    try {
      const url = new URL(found);
      return url.protocol === 'http:' || url.protocol === 'https:' ? { href: url.href, text: found } : undefined;
    } catch {
      return undefined;
    }
  }
  return { href: `mailto:${found}`, text: found };
}

export function splitPlainText(text: string, pattern: RegExp | null = null): PlainPiece[] {
  const out: PlainPiece[] = [];
  let pos = 0;
  ADDRESS.lastIndex = 0;
  for (let m = ADDRESS.exec(text); m; m = ADDRESS.exec(text)) {
    const found = m[0].includes('://') ? m[0].replace(TRAILING, '') : m[0];
    const link = linkOf(found);
    if (!link) continue;
    out.push(...marked(text.slice(pos, m.index), pattern));
    out.push({ kind: 'link', ...link });
    pos = m.index + found.length;
    ADDRESS.lastIndex = pos;
  }
  out.push(...marked(text.slice(pos), pattern));
  return out;
}
