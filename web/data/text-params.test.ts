import { describe, expect, it } from 'vitest';
import { isWellFormedText, toWellFormedText, unpairedSurrogateIndexes, wrapTextParam } from './text-params';

function decode(value: string): string {
  return Buffer.from(value, 'base64').toString('utf8');
}

describe('text parameters', () => {
  it.each([
    ['plain', 'hello', []],
    ['accent', 'é', []],
    ['pair', 'a\u{1F600}b', []],
    ['lone high', 'a\uD83Db', [1]],
    ['lone low', '\uDE00x', [0]],
    ['reversed pair', '\uDE00\uD83D', [0, 1]],
    ['high at end', 'ab\uD83D', [2]],
  ])('%s: unpaired units found at their positions', (_name, text, indexes) => {
    expect(unpairedSurrogateIndexes(text)).toEqual(indexes);
    const withoutPlatform = Object.assign(Object(text) as string, { isWellFormed: undefined });
    for (const t of [text, withoutPlatform]) expect(isWellFormedText(t)).toBe(indexes.length === 0);
  });

  it.each([
    ['é', 'é', 'w6k='],
    ['NUL', 'a\u0000b', 'YQBi'],
    ['line breaks', 'a\r\nb\n', 'YQ0KYgo='],
    ['lone high surrogate', 'x\uD83D', 'eO+/vQ=='],
    ['emoji', '\u{1F600}', '8J+YgA=='],
    ['empty', '', ''],
  ])('%s travels as padded base64 of its UTF-8 bytes', (_name, text, base64) => {
    const wrapped = wrapTextParam(text);
    expect(wrapped).toEqual({ __kovaDbParam: 'string', encoding: 'base64', value: base64 });
    expect(decode(wrapped.value)).toBe(toWellFormedText(text));
  });

  it('replaces lone surrogates without the platform conversion too', () => {
    const text = Object.assign(Object('a\uD83Db\uDE00') as string, { toWellFormed: undefined });
    expect(toWellFormedText(text)).toBe('a\uFFFDb\uFFFD');
  });

  it('keeps a long text whole', () => {
    const text = 'é'.repeat(100_000);
    expect(decode(wrapTextParam(text).value)).toBe(text);
  });
});
