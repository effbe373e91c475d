import { describe, expect, it, vi } from 'vitest';
import { avatarDataUrl, createAvatarResolver } from './avatar-url';

describe('avatar addresses', () => {
  it.each([
    ['iVBORw0K', 'data:image/png;base64,iVBORw0K'],
    ['/9j/4AAQ', 'data:image/jpeg;base64,/9j/4AAQ'],
    ['R0lGODlh', 'data:image/gif;base64,R0lGODlh'],
    ['UklGRiQ', 'data:image/webp;base64,UklGRiQ'],
    ['AAAA', 'data:image/png;base64,AAAA'],
    ['data:image/jpeg;base64,/9j/4AAQ', 'data:image/jpeg;base64,/9j/4AAQ'],
    ['  ', undefined],
  ])('payload %j', (payload, expected) => expect(avatarDataUrl(payload)).toBe(expected));

  it('addresses pass as they are; ids are fetched once per size, failures included', async () => {
    const fetch = vi.fn(async (id: string) => {
      if (id === 'bad') throw new Error('offline');
      return id === 'empty' ? '' : 'iVBOR';
    });
    const resolve = createAvatarResolver(fetch);
    expect(await resolve('https://cdn.example/a.png')).toBe('https://cdn.example/a.png');
    expect(await resolve('/logo.png')).toBe('/logo.png');
    expect(await resolve('')).toBeUndefined();
    const [a, b] = await Promise.all([resolve('av-1'), resolve('av-1')]);
    expect([a, b]).toEqual(['data:image/png;base64,iVBOR', 'data:image/png;base64,iVBOR']);
    expect(await resolve('bad')).toBeUndefined();
    expect(await resolve('bad')).toBeUndefined();
    expect(await resolve('empty')).toBeUndefined();
    expect(fetch.mock.calls.map(([id]) => id)).toEqual(['av-1', 'bad', 'empty']);
  });
});
