import { describe, expect, it } from 'vitest';
import { THEME_DEFAULTS } from './theme-config';
import { chosenTheme, themeChoicesOf } from './webchat-themes';

describe('system theme choices', () => {
  const listed = [{ id: 'theme-1', name: '預設主題' }, { id: '', name: '沒有編號' }, { name: '也沒有' }, null, { id: 'theme-2' }];
  it.each<[string, string, string, string[]]>([
    ['entries without an id are dropped, a nameless one is named by its id', '', '', ['theme-1:預設主題', 'theme-2:theme-2']],
    ['a listed source theme is not repeated', 'theme-1', '舊名', ['theme-1:預設主題', 'theme-2:theme-2']],
    ['a source theme missing from the list comes first with its name', 'theme-9', '節慶主題', ['theme-9:節慶主題', 'theme-1:預設主題', 'theme-2:theme-2']],
    ['a missing source theme without a name is named by its id', 'theme-9', ' ', ['theme-9:theme-9', 'theme-1:預設主題', 'theme-2:theme-2']],
  ])('%s', (_name, sourceId, sourceName, expected) => {
    expect(themeChoicesOf(listed, sourceId, sourceName).map((c) => `${c.id}:${c.name}`)).toEqual(expected);
  });
});

describe('choosing a system theme', () => {
  const dark = { primaryColor: '#722ed1', bubbleRadius: 8, boxShadow: { medium: 'none' }, fontSize: { base: '14px' }, logo: 'kept' };
  const darkTheme = { primaryColor: '#722ed1', bubbleRadius: '8', shadow: 'none', fontSizeBase: '14px' };
  it.each<[string, unknown, Partial<typeof THEME_DEFAULTS>]>([
    ['its configJson text', { name: '深色', configJson: JSON.stringify(dark) }, darkTheme],
    ['its config object when there is no configJson', { name: '深色', config: dark }, darkTheme],
    ['its themeJson when configJson and config are broken', { name: '深色', configJson: '{"primaryColor":', config: 7, themeJson: JSON.stringify(dark) }, darkTheme],
    ['configJson before config', { name: '深色', configJson: { primaryColor: '#000000' }, config: dark }, { primaryColor: '#000000', bubbleRadius: '12' }],
  ])('takes %s, over the defaults', (_name, item, expected) => {
    const chosen = chosenTheme('theme-2', item);
    expect(chosen.theme).toEqual({ ...THEME_DEFAULTS, ...expected });
    expect([chosen.id, chosen.name]).toEqual(['theme-2', '深色']);
  });

  it('keeps the theme\'s own other fields to write back', () => {
    expect(chosenTheme('theme-2', { configJson: JSON.stringify(dark) }).raw).toMatchObject({ logo: 'kept' });
  });

  it.each<[string, unknown]>([['nothing', undefined], ['null', null], ['an entry without any theme JSON', { id: 'theme-x' }]])(
    'an id the backend answers with %s is a theme of defaults named by its id',
    (_name, item) => {
      expect(chosenTheme('theme-x', item)).toEqual({ theme: THEME_DEFAULTS, raw: {}, id: 'theme-x', name: 'theme-x' });
    },
  );
});
