import { describe, expect, it } from 'vitest';
import { placeRule, ruleOf, ruleSavable, newRule, type MonitorRule } from './monitor-rules';
import { THEME_DEFAULTS, shadowChoiceOf, themeJson, themeOf, themeProblems } from './theme-config';
import { embedCodeOf, shareLinkOf } from './webchat-embed';
import { featureText, floatingProblems, saveRequestOf, webchatSettingsOf, type FloatWindow } from './webchat-settings';

const record = (patch: Record<string, unknown> = {}) => ({ serviceNumberId: 'sn-1', webchatUrl: 'https://chat.example/t1', ...patch });

describe('webchat settings round trip', () => {
  it.each<[string, string | undefined]>([
    ['no feature text', undefined],
    ['a broken feature text', '{"showVoiceButton": tru'],
    ['a feature text of the wrong type', '[1,2]'],
  ])('%s reads as defaults, not customised, and saves unchanged as empty text', (_name, featureConfigJson) => {
    const settings = webchatSettingsOf('sn-1', record({ featureConfigJson }));
    expect(settings.feature.flags.autoSendNextDayGreeting).toBe(true);
    expect(settings.feature.flags.hideInputWhenAiServing).toBe(false);
    expect(saveRequestOf(settings).featureConfigJson).toBe('');
  });

  it('toggling a feature on and off again saves empty feature text; left on it is saved', () => {
    const settings = webchatSettingsOf('sn-1', record());
    const on = { ...settings, feature: { ...settings.feature, flags: { ...settings.feature.flags, showVoiceButton: false } } };
    expect(JSON.parse(featureText(on)).showVoiceButton).toBe(false);
    const back = { ...on, feature: { ...on.feature, flags: { ...on.feature.flags, showVoiceButton: true } } };
    expect(featureText(back)).toBe('');
  });

  it('writes back what it read, fields it does not know included, and fields of the wrong type as defaults', () => {
    const stored = record({
      featureConfigJson: JSON.stringify({ showMoreMenu: false, futureFlag: 'x', serviceTermsConfig: { enabled: 'yes', title: '條款' } }),
      floatWindowJson: JSON.stringify({ position: 'left-bottom', size: 'large', themeColor: '#123456', bottomOffset: '40', zIndex: 9, headerImage: { url: 'https://img.example/a.png' } }),
      monitorRulesJson: JSON.stringify([{ name: 'r', priority: 90, extra: true }]),
      themeConfigJson: JSON.stringify({ primaryColor: '#000000', customKey: 1 }),
    });
    const request = saveRequestOf(webchatSettingsOf('sn-1', stored));
    const feature = JSON.parse(request.featureConfigJson as string);
    expect(feature).toMatchObject({ showMoreMenu: false, futureFlag: 'x', serviceTermsConfig: { enabled: false, title: '條款', version: 'v1' } });
    expect(JSON.parse(request.floatWindowJson as string)).toMatchObject({
      position: 'left-bottom', buttonSize: 'large', badgeColor: '#123456', bottomOffset: 20, zIndex: 9, headerImage: { url: 'https://img.example/a.png' }, avatarUrl: 'https://img.example/a.png',
    });
    expect(JSON.parse(request.monitorRulesJson as string)).toEqual([{ ...ruleOf({}), name: 'r', priority: 90, extra: true }]);
    expect(JSON.parse(request.themeConfigJson as string)).toMatchObject({ primaryColor: '#000000', customKey: 1, headerBg: '#1890ff', bubbleRadius: '12', boxShadow: { medium: '0 4px 12px rgba(0,0,0,0.12)' }, fontSize: { base: '13px' } });
    expect(saveRequestOf(webchatSettingsOf('sn-1', { ...stored, ...request }))).toEqual(request);
  });

  it('a new icon file replaces the stored address: the request then carries no icon of its own', () => {
    const settings = webchatSettingsOf('sn-1', record({ floatWindowJson: JSON.stringify({ avatarUrl: 'https://img.example/a.png' }) }));
    expect(JSON.parse(saveRequestOf(settings).floatWindowJson as string)).toMatchObject({ headerImage: { url: 'https://img.example/a.png' } });
    const replaced = JSON.parse(saveRequestOf(settings, { newIcon: true }).floatWindowJson as string);
    expect([replaced.headerImage, replaced.avatarUrl]).toEqual([undefined, undefined]);
  });

  it('an icon that is not a web address (a picture held inline) is not sent back as the icon', () => {
    const settings = webchatSettingsOf('sn-1', record({ floatWindowJson: JSON.stringify({ avatarUrl: 'data:image/png;base64,AAAA' }) }));
    expect(JSON.parse(saveRequestOf(settings).floatWindowJson as string)).not.toHaveProperty('headerImage');
  });

  it('edited service terms and about texts are saved and read back; the source theme travels by id', () => {
    const settings = webchatSettingsOf('sn-1', record({ sourceThemeId: 'theme-2', sourceThemeName: '深色主題' }));
    const feature = { ...settings.feature, serviceTermsConfig: { ...settings.feature.serviceTermsConfig, enabled: true, content: '第一條', cancelButtonText: '不同意' }, aboutConfig: { title: '關於我們', versionDescription: 'v2' } };
    const request = saveRequestOf({ ...settings, feature });
    expect(request.sourceThemeId).toBe('theme-2');
    const again = webchatSettingsOf('sn-1', record({ ...request }));
    expect(again.feature.serviceTermsConfig).toEqual({ ...feature.serviceTermsConfig });
    expect(again.feature.aboutConfig).toEqual({ title: '關於我們', versionDescription: 'v2' });
  });
});

describe('floating button checks', () => {
  const base = webchatSettingsOf('sn', null).floating;
  it.each<[string, Partial<FloatWindow>, Record<string, string>]>([
    ['the defaults', {}, {}],
    ['a short colour', { badgeColor: '#abc' }, {}],
    ['a colour that is not a colour', { badgeColor: 'blue-ish' }, { badgeColor: 'color' }],
    ['a colour without its hash', { badgeColor: '1890ff' }, { badgeColor: 'color' }],
    ['a negative bottom offset', { bottomOffset: -5 }, { bottomOffset: 'offset' }],
    ['a fractional right offset', { rightOffset: 1.5 }, { sideOffset: 'offset' }],
    ['a huge left offset on the left', { position: 'left-bottom', leftOffset: 1e9 }, { sideOffset: 'offset' }],
    ['a huge left offset while on the right', { leftOffset: 1e9 }, {}],
  ])('%s', (_name, patch, problems) => {
    expect(floatingProblems({ ...base, ...patch })).toEqual(problems);
  });
});

describe('share link', () => {
  it.each<[string, string, 'anonymous' | 'mobile', string | null]>([
    ['adds the widget parameters', 'https://chat.example/t1', 'anonymous', 'https://chat.example/t1?id=sn-1&action=service&customData=default&loginMode=anonymous'],
    ['keeps an action already there and replaces the login mode', 'https://chat.example/t1?action=sales&loginMode=anonymous', 'mobile', 'https://chat.example/t1?action=sales&loginMode=mobile&id=sn-1&customData=default'],
    ['no address', '  ', 'anonymous', null],
    ['an address that does not parse', 'not a url', 'anonymous', null],
  ])('%s', (_name, url, mode, expected) => {
    expect(shareLinkOf(url, 'sn-1', mode)).toBe(expected);
  });
});

describe('embed code', () => {
  const floating = webchatSettingsOf('sn', null).floating;
  const input = { webchatUrl: 'https://chat.example/t1', serviceNumberId: 'sn 1', floating, icon: '', mode: 'anonymous' as const, apiBaseUrl: 'https://api.example//', scriptUrl: 'https://cdn.example/sdk.js' };
  const configOf = (code: string) => {
    const window: Record<string, unknown> = {};
    const inserted: Record<string, unknown>[] = [];
    const document = { createElement: () => ({}), getElementsByTagName: () => [{ parentNode: { insertBefore: (el: Record<string, unknown>) => inserted.push(el) } }] };
    new Function('window', 'document', code.replace(/^<!--.*-->\n<script>\n|\n<\/script>$/g, ''))(window, document);
    return { config: window.KovaWebChatConfig as Record<string, unknown>, inserted, queue: window.KovaWebChat };
  };

  it('defines the queue and the configuration and inserts the widget script', () => {
    const code = embedCodeOf(input)!;
    expect(code.startsWith('<!-- Kova WebChat -->')).toBe(true);
    const { config, inserted, queue } = configOf(code);
    expect(config).toMatchObject({ hostUrl: 'https://chat.example/t1', id: 'sn 1', tenantCode: '', action: 'service', position: 'bottom-right', rightOffset: 20, monitorConfigUrl: 'https://api.example/tenant/servicenumber/webchat/v1/monitor-rules/sn%201', monitorRequestMethod: 'POST', buttonSize: 'medium', loginMode: 'anonymous' });
    expect(config).not.toHaveProperty('leftOffset');
    expect(config).not.toHaveProperty('icon');
    expect(inserted).toEqual([{ id: 'KovaWebChat', async: true, src: 'https://cdn.example/sdk.js' }]);
    expect(typeof queue).toBe('function');
  });

  it('with the button on the left holds leftOffset and no rightOffset, and carries the icon', () => {
    const { config } = configOf(embedCodeOf({ ...input, floating: { ...floating, position: 'left-bottom', leftOffset: 33 }, icon: 'https://img.example/i.png' })!);
    expect(config).toMatchObject({ position: 'bottom-left', leftOffset: 33, icon: 'https://img.example/i.png' });
    expect(config).not.toHaveProperty('rightOffset');
  });

  it('a text that tries to close the script element stays inside it', () => {
    const code = embedCodeOf({ ...input, webchatUrl: 'https://chat.example/</script><script>alert(1)</script>' })!;
    expect(code.match(/<\/script>/g)).toHaveLength(1);
    expect(configOf(code).config.hostUrl).toBe('https://chat.example/</script><script>alert(1)</script>');
  });

  it('gives nothing without a WebChat address', () => {
    expect(embedCodeOf({ ...input, webchatUrl: '' })).toBeNull();
  });
});

describe('monitoring rules', () => {
  const valid = (patch: Partial<MonitorRule> = {}): MonitorRule => ({ ...newRule(), name: '價格頁', content: '需要報價嗎？', pageMatchKeyword: '/pricing', ...patch });
  it.each<[string, Partial<MonitorRule>, boolean]>([
    ['a complete rule', {}, true],
    ['a blank name', { name: '  ' }, false],
    ['blank content', { content: '' }, false],
    ['page match on without a keyword', { pageMatchKeyword: ' ' }, false],
    ['a dwell of 0 seconds', { dwellSeconds: 0 }, false],
    ['a dwell of 3601 seconds', { dwellSeconds: 3601 }, false],
    ['no condition enabled', { pageMatchEnabled: false, dwellEnabled: false }, false],
    ['only scroll at 0 %', { pageMatchEnabled: false, dwellEnabled: false, scrollEnabled: true, scrollPercent: 0 }, false],
    ['only scroll at 1 %', { pageMatchEnabled: false, dwellEnabled: false, scrollEnabled: true, scrollPercent: 1 }, true],
    ['scroll at 101 %', { scrollEnabled: true, scrollPercent: 101 }, false],
    ['a negative priority', { priority: -1 }, false],
  ])('%s', (_name, patch, savable) => {
    expect(ruleSavable(valid(patch))).toBe(savable);
  });

  it('stored rules: without a priority rank lowest, an unknown animation reads as pulse', () => {
    expect(ruleOf({ name: 'x', buttonAnim: 'spin' })).toMatchObject({ priority: 0, buttonAnim: 'pulse', dwellSeconds: 30, pageMatchType: 'url' });
  });

  it('rules of priorities 10, 90 and 50 are kept as 90, 50, 10; an edit takes the place of the rule', () => {
    const rules = [10, 90, 50].reduce<MonitorRule[]>((list, priority) => placeRule(list, valid({ name: `p${priority}`, priority }), null), []);
    expect(rules.map((r) => r.priority)).toEqual([90, 50, 10]);
    expect(placeRule(rules, valid({ name: 'p10', priority: 95 }), 2).map((r) => r.name)).toEqual(['p10', 'p90', 'p50']);
  });
});

describe('theme', () => {
  it('reads radii given as numbers as texts, nested shadow and font size, and keeps what it does not know', () => {
    const theme = themeOf({ bubbleRadius: 8, windowRadius: 'x', headerBg: 5, boxShadow: { medium: 'none', large: 'keep' }, fontSize: { base: '15px' } });
    expect(theme).toMatchObject({ bubbleRadius: '8', windowRadius: 'x', headerBg: '#1890ff', shadow: 'none', fontSizeBase: '15px' });
    expect(themeJson({ boxShadow: { large: 'keep' } }, theme).boxShadow).toEqual({ large: 'keep', medium: 'none' });
  });

  it.each<[string, string]>([
    ['none', 'none'], ['0 4px 12px rgba(0,0,0,0.06)', 'light'], ['0 8px 24px rgba(0,0,0,0.06)', 'standard'], ['0 12px 32px rgba(0,0,0,0.12)', 'deep'], ['0 1px 2px red', 'custom'],
  ])('the shadow %j is %s', (shadow, choice) => {
    expect(shadowChoiceOf(shadow)).toBe(choice);
  });

  it('a theme colour that is not a colour is named', () => {
    expect(themeProblems({ ...THEME_DEFAULTS, footerBg: 'light blue' })).toEqual(['footerBg']);
  });
});
