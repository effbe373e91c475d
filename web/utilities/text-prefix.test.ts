import { describe, expect, it } from 'vitest';
import { textPrefix } from './text-prefix';

describe('the beginning of a text', () => {
  it.each([
    ['', 5, ''],
    ['short', 5, 'short'],
    ['longer text', 6, 'longer…'],
    ['ab😀cd', 3, 'ab…'],
    ['ab😀cd', 4, 'ab😀…'],
    ['中文字很多很多', 3, '中文字…'],
  ])('%j within %i is %j', (text, max, prefix) => expect(textPrefix(text, max)).toBe(prefix));

  it('takes the beginning of a text of megabytes without going through the rest', () => {
    const huge = 'x'.repeat(4.5 * 1024 * 1024);
    expect(textPrefix(huge, 500)).toHaveLength(501);
  });
});
