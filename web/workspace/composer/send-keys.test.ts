import { describe, expect, it } from 'vitest';
import { enterAction, insertLineBreak, restoreRefusedText, type KeyFacts } from './send-keys';

describe('composer keys', () => {
  it.each<[string, KeyFacts, string]>([
    ['Enter sends', { key: 'Enter' }, 'send'],
    ['Shift+Enter is the field’s own line break', { key: 'Enter', shiftKey: true }, 'default'],
    ['Ctrl+Enter inserts a line', { key: 'Enter', ctrlKey: true }, 'insert-line'],
    ['Enter while composing belongs to the input method', { key: 'Enter', isComposing: true }, 'default'],
    ['key code 229 counts as composing', { key: 'Enter', keyCode: 229 }, 'default'],
    ['Ctrl+Enter while composing still belongs to the input method', { key: 'Enter', ctrlKey: true, isComposing: true }, 'default'],
    ['other keys type', { key: 'a' }, 'default'],
  ])('%s', (_name, event, action) => {
    expect(enterAction(event)).toBe(action);
  });

  it.each([
    ['ab', 1, 1, 'a\nb', 2],
    ['abcd', 1, 3, 'a\nd', 2],
    ['', 0, 0, '\n', 1],
  ])('line break in %j at %i..%i', (text, start, end, out, caret) => {
    expect(insertLineBreak(text, start, end)).toEqual({ text: out, caret });
  });
});

describe('a refused text coming back', () => {
  it.each([
    ['an empty input gets it back', 'hello', '', 'hello'],
    ['an input still holding it keeps it once', 'hello', 'hello', 'hello'],
    ['text typed since stays after it', 'hello', 'next', 'hello\nnext'],
  ])('%s', (_name, sent, current, out) => {
    expect(restoreRefusedText(sent, current)).toBe(out);
  });
});
