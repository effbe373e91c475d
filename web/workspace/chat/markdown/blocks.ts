// The block structure of a markdown message, line by line. Lines are never joined into markup:
// every text piece stays a string that the inline rules turn into elements.
import { isTableStart, tableCells } from './detect';

export interface ListItem {
  text: string;
  children: ListBlock[];
}

export interface ListBlock {
  kind: 'list';
  ordered: boolean;
  items: ListItem[];
}

export type Block =
  | { kind: 'code'; language: string; text: string }
  | { kind: 'heading'; level: number; text: string }
  | { kind: 'hr' }
  | { kind: 'blockquote'; lines: string[] }
  | { kind: 'table'; header: string[]; rows: string[][] }
  | ListBlock
  | { kind: 'paragraph'; lines: string[] };

/** Nested lists deeper than this continue the item they are in, so a hostile text cannot nest without end. */
export const MAX_LIST_DEPTH = 8;

const FENCE_OPEN = /^ {0,3}```\s*([\w+#.-]*)\s*$/;
const FENCE_CLOSE = /^ {0,3}```\s*$/;
const HEADING = /^ {0,3}(#{1,6}) +(\S.*)$/;
const RULE = /^ {0,3}(?:(?:\* *){3,}|(?:- *){3,}|(?:_ *){3,})$/;
const QUOTE = /^ {0,3}> ?(.*)$/;
const MARKER = /^( *)([-*+]|\d+\.) +(.*)$/;

interface Marker {
  indent: number;
  ordered: boolean;
  text: string;
}

function listMarker(line: string): Marker | undefined {
  const match = MARKER.exec(line.replace(/\t/g, '  '));
  if (!match) return undefined;
  return { indent: match[1]!.length, ordered: /\d/.test(match[2]![0]!), text: match[3]! };
}

const indentOf = (line: string) => /^ */.exec(line.replace(/\t/g, '  '))![0].length;
const isBlank = (line: string) => line.trim() === '';

function startsBlock(lines: string[], i: number): boolean {
  const line = lines[i]!;
  if (FENCE_OPEN.test(line) || HEADING.test(line) || RULE.test(line) || QUOTE.test(line)) return true;
  if (isTableStart(line, lines[i + 1])) return true;
  const marker = listMarker(line);
  return marker !== undefined && marker.indent <= 3;
}

function parseList(lines: string[], start: number, indent: number, ordered: boolean, depth: number): { list: ListBlock; next: number } {
  const items: ListItem[] = [];
  let i = start;
  while (i < lines.length) {
    const line = lines[i]!;
    if (isBlank(line)) break;
    const marker = listMarker(line);
    if (marker) {
      if (marker.indent < indent) break;
      if (marker.indent > indent && items.length > 0) {
        if (depth + 1 < MAX_LIST_DEPTH) {
          const nested = parseList(lines, i, marker.indent, marker.ordered, depth + 1);
          items[items.length - 1]!.children.push(nested.list);
          i = nested.next;
        } else {
          items[items.length - 1]!.text += `\n${marker.text}`;
          i++;
        }
        continue;
      }
      if (marker.indent > indent || marker.ordered !== ordered) break;
      items.push({ text: marker.text, children: [] });
      i++;
      continue;
    }
    if (items.length === 0 || indentOf(line) < indent) break;
    items[items.length - 1]!.text += `\n${line.trim()}`;
    i++;
  }
  return { list: { kind: 'list', ordered, items }, next: i };
}

export function parseBlocks(text: string): Block[] {
  const lines = text.split(/\r?\n/);
  const blocks: Block[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i]!;
    if (isBlank(line)) {
      i++;
      continue;
    }
    const fence = FENCE_OPEN.exec(line);
    if (fence) {
      const body: string[] = [];
      i++;
      while (i < lines.length && !FENCE_CLOSE.test(lines[i]!)) body.push(lines[i++]!);
      i++; // the closing fence, or past the end
      blocks.push({ kind: 'code', language: fence[1] ?? '', text: body.join('\n') });
      continue;
    }
    const heading = HEADING.exec(line);
    if (heading) {
      blocks.push({ kind: 'heading', level: heading[1]!.length, text: heading[2]!.trim() });
      i++;
      continue;
    }
    if (RULE.test(line)) {
      blocks.push({ kind: 'hr' });
      i++;
      continue;
    }
    if (QUOTE.test(line)) {
      const quoted: string[] = [];
      for (let m = QUOTE.exec(lines[i] ?? ''); i < lines.length && m; m = QUOTE.exec(lines[++i] ?? '')) quoted.push(m[1]!);
      blocks.push({ kind: 'blockquote', lines: quoted });
      continue;
    }
    if (isTableStart(line, lines[i + 1])) {
      const header = tableCells(line);
      const rows: string[][] = [];
      i += 2;
      while (i < lines.length && !isBlank(lines[i]!) && lines[i]!.includes('|')) {
        const cells = tableCells(lines[i]!);
        if (cells.length !== header.length) break;
        rows.push(cells);
        i++;
      }
      blocks.push({ kind: 'table', header, rows });
      continue;
    }
    const marker = listMarker(line);
    if (marker && marker.indent <= 3) {
      const { list, next } = parseList(lines, i, marker.indent, marker.ordered, 0);
      blocks.push(list);
      i = next;
      continue;
    }
    const paragraph: string[] = [line];
    i++;
    while (i < lines.length && !isBlank(lines[i]!) && !startsBlock(lines, i)) paragraph.push(lines[i++]!);
    blocks.push({ kind: 'paragraph', lines: paragraph });
  }
  return blocks;
}
