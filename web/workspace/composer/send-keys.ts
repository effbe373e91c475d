// What a key press in the composer's input does. Enter sends; Shift+Enter and Ctrl+Enter make a new
// line; an Enter that an input method is composing with belongs to the input method.

export type EnterAction = 'send' | 'insert-line' | 'default';

export interface KeyFacts {
  key: string;
  shiftKey?: boolean;
  ctrlKey?: boolean;
  isComposing?: boolean;
  keyCode?: number;
}

export function enterAction(event: KeyFacts): EnterAction {
  if (event.key !== 'Enter') return 'default';
  // Key code 229 is what WebKit reports for keys the input method handles, also on the Enter that ends a composition.
  if (event.isComposing || event.keyCode === 229) return 'default';
  // The text field breaks the line itself on Shift+Enter; Ctrl+Enter needs the line inserted.
  if (event.shiftKey) return 'default';
  if (event.ctrlKey) return 'insert-line';
  return 'send';
}

/** The text with a line break in place of the selection, and where the caret goes. */
export function insertLineBreak(text: string, start: number, end: number): { text: string; caret: number } {
  return { text: `${text.slice(0, start)}\n${text.slice(end)}`, caret: start + 1 };
}

/**
 * The input after a refused send whose text had already left it: the text comes back, ahead of
 * anything typed since, so nothing the agent wrote is lost.
 */
export function restoreRefusedText(sent: string, current: string): string {
  if (current === '' || current === sent) return sent;
  return `${sent}\n${current}`;
}
