// Whether a message text is drawn by the markdown renderer or as plain text with links. A lone
// "*" (as in 2*3*4) does not count: only markup that plain writing rarely produces does.
import { hasInlineMarkup } from './inline';

const LINE_STARTS = /^ {0,3}(?:#{1,6} |> |[-*+] |\d+\. |```)/;
const RULE = /^ {0,3}(?:(?:\* *){3,}|(?:- *){3,}|(?:_ *){3,})$/;

/** The cells of a table line: "|" not escaped, one leading and one trailing "|" removed. */
export function tableCells(line: string): string[] {
  let text = line.trim();
  if (text.startsWith('|')) text = text.slice(1);
  if (text.endsWith('|') && !text.endsWith('\\|')) text = text.slice(0, -1);
  const cells: string[] = [];
  let cell = '';
  for (let i = 0; i < text.length; i++) {
    const ch = text[i]!;
    if (ch === '\\' && i + 1 < text.length) {
      cell += text[++i];
    } else if (ch === '|') {
      cells.push(cell.trim());
      cell = '';
    } else {
      cell += ch;
    }
  }
  cells.push(cell.trim());
  return cells;
}

const SEPARATOR_CELL = /^:?-{3,}:?$/;

export function isTableSeparator(line: string): boolean {
  if (!line.includes('-')) return false;
  const cells = tableCells(line);
  return cells.length >= 2 && cells.every((c) => SEPARATOR_CELL.test(c));
}

/** A header line with at least two cells directly followed by its separator of the same width. */
export function isTableStart(header: string | undefined, separator: string | undefined): boolean {
  if (header === undefined || separator === undefined || !header.includes('|')) return false;
  const cells = tableCells(header);
  return cells.length >= 2 && isTableSeparator(separator) && tableCells(separator).length === cells.length;
}

export function isMarkdownText(text: string | null | undefined): boolean {
  if (!text) return false;
  const lines = text.split(/\r?\n/);
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i]!;
    if (LINE_STARTS.test(line) || RULE.test(line) || hasInlineMarkup(line)) return true;
    if (isTableStart(line, lines[i + 1])) return true;
  }
  return false;
}
