import { describe, expect, it } from 'vitest';
import { EMOJI_GROUPS } from './emoji-list';

describe('emoji list', () => {
  it('holds 82 smileys, 30 gestures and 30 hearts and symbols, 142 distinct emoji in all', () => {
    expect(EMOJI_GROUPS.map((g) => g.emoji.length)).toEqual([82, 30, 30]);
    const all = EMOJI_GROUPS.flatMap((g) => g.emoji);
    expect(new Set(all).size).toBe(142);
  });

  it('every entry is one emoji as the eye sees it', () => {
    const segmenter = new Intl.Segmenter('en', { granularity: 'grapheme' });
    for (const emoji of EMOJI_GROUPS.flatMap((g) => g.emoji)) expect([...segmenter.segment(emoji)], emoji).toHaveLength(1);
  });
});
