import { afterEach, describe, expect, it } from 'vitest';
import {
  DEFAULT_DESKTOP_SETTINGS,
  DESKTOP_SETTINGS_KEY,
  DEVICE_NOTIFICATION_SETTINGS_KEY,
  readDesktopChoices,
  readDesktopSettings,
  readSoundSettings,
  SETTINGS_VERSION_KEY,
  writeDesktopSettings,
  writeSoundSettings,
} from './desktop-settings';
import { nativeErrorText, notificationClickOf, registerToggleMainWindowShortcut, getMainWindowHiddenState } from './native-settings';
import { shortcutFromKeyPress, type KeyPress } from './shortcut-text';

afterEach(() => localStorage.clear());

const store = (key: string, value: unknown) => localStorage.setItem(key, typeof value === 'string' ? value : JSON.stringify(value));

describe('desktop settings', () => {
  it.each([
    ['nothing stored', null, DEFAULT_DESKTOP_SETTINGS],
    ['broken JSON', '{"toggleMainWindowShortcut": ', DEFAULT_DESKTOP_SETTINGS],
    ['a list', '[1]', DEFAULT_DESKTOP_SETTINGS],
    ['an earlier default shortcut', { toggleMainWindowShortcut: 'Ctrl+Shift+A' }, DEFAULT_DESKTOP_SETTINGS],
    ['a shortcut in spaces', { toggleMainWindowShortcut: '  Ctrl+Alt+K ' }, { ...DEFAULT_DESKTOP_SETTINGS, toggleMainWindowShortcut: 'Ctrl+Alt+K' }],
    ['wrong types', { toggleMainWindowShortcut: 5, locale: 'fr', launchAtLogin: 'yes', systemNotificationEnabled: 0 }, DEFAULT_DESKTOP_SETTINGS],
    ['every field', { toggleMainWindowShortcut: 'Alt+F5', locale: 'en', launchAtLogin: true, systemNotificationEnabled: false },
      { toggleMainWindowShortcut: 'Alt+F5', locale: 'en', launchAtLogin: true, systemNotificationEnabled: false }],
  ])('reads %s', (_name, stored, expected) => {
    if (stored !== null) store(DESKTOP_SETTINGS_KEY, stored);
    expect(readDesktopSettings()).toEqual(expected);
  });

  it('keeps only what the user chose, so defaults are never taken for choices', () => {
    expect(readDesktopChoices()).toEqual({});
    const settings = writeDesktopSettings({ launchAtLogin: true });
    expect(settings).toEqual({ ...DEFAULT_DESKTOP_SETTINGS, launchAtLogin: true });
    expect(JSON.parse(localStorage.getItem(DESKTOP_SETTINGS_KEY)!)).toEqual({ launchAtLogin: true });
  });

  it('drops an earlier default shortcut once; a user who picks it later keeps it', () => {
    store(DESKTOP_SETTINGS_KEY, { toggleMainWindowShortcut: 'Ctrl+Alt+A', launchAtLogin: true });
    expect(readDesktopChoices()).toEqual({ launchAtLogin: true });
    expect(localStorage.getItem(SETTINGS_VERSION_KEY)).toBe('2');
    writeDesktopSettings({ toggleMainWindowShortcut: 'Ctrl+Alt+A' });
    expect(readDesktopSettings().toggleMainWindowShortcut).toBe('Ctrl+Alt+A');
  });

  it('a write after broken JSON replaces it', () => {
    store(DESKTOP_SETTINGS_KEY, '{oops');
    writeDesktopSettings({ locale: 'zh-CN' });
    expect(JSON.parse(localStorage.getItem(DESKTOP_SETTINGS_KEY)!)).toEqual({ locale: 'zh-CN' });
  });
});

describe('sound settings', () => {
  it.each([
    ['nothing stored', null, undefined, { messageSoundEnabled: true, messageSoundId: 'system-1' }],
    ['broken JSON', '{', undefined, { messageSoundEnabled: true, messageSoundId: 'system-1' }],
    ['an id outside the catalogue', { messageSoundId: 'system-11' }, undefined, { messageSoundEnabled: true, messageSoundId: 'system-1' }],
    ['an id in spaces', { messageSoundEnabled: false, messageSoundId: ' system-7 ' }, undefined, { messageSoundEnabled: false, messageSoundId: 'system-7' }],
  ])('reads %s', (_name, stored, tenant, expected) => {
    if (stored !== null) store(DEVICE_NOTIFICATION_SETTINGS_KEY, stored);
    expect(readSoundSettings(tenant)).toEqual(expected);
  });

  it('takes the legacy per-team switch once when the device has no record', () => {
    store('tenant-settings-t1', { notificationSound: false });
    store('tenant-settings-t2', { notificationSound: 'no' });
    expect(readSoundSettings('t2').messageSoundEnabled).toBe(true);
    expect(readSoundSettings('t1').messageSoundEnabled).toBe(false);
    // Moved into the device record: another team no longer matters.
    expect(readSoundSettings('t3').messageSoundEnabled).toBe(false);
    expect(writeSoundSettings({ messageSoundId: 'system-4' })).toEqual({ messageSoundEnabled: false, messageSoundId: 'system-4' });
  });
});

describe('shortcut recorder text', () => {
  const press = (over: Partial<KeyPress>): KeyPress => ({ ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...over });
  it.each([
    ['Shift alone', press({ key: 'Shift', code: 'ShiftLeft', shiftKey: true }), null],
    ['A alone', press({ key: 'a', code: 'KeyA' }), null],
    ['Ctrl+Shift+a', press({ key: 'A', code: 'KeyA', ctrlKey: true, shiftKey: true }), 'Ctrl+Shift+A'],
    ['Command+Alt+F5', press({ key: 'F5', code: 'F5', metaKey: true, altKey: true }), 'Command+Alt+F5'],
    ['Shift+1 typed as "!"', press({ key: '!', code: 'Digit1', ctrlKey: true, shiftKey: true }), 'Ctrl+Shift+1'],
    ['Alt+A on a layout giving "å"', press({ key: 'å', code: 'KeyA', ctrlKey: true, altKey: true }), 'Ctrl+Alt+A'],
    ['Ctrl+Tab', press({ key: 'Tab', code: 'Tab', ctrlKey: true }), null],
    ['no key', press({ ctrlKey: true }), null],
    ['all modifiers in order', press({ key: 'k', code: 'KeyK', ctrlKey: true, metaKey: true, altKey: true, shiftKey: true }), 'Ctrl+Command+Alt+Shift+K'],
  ])('%s', (_name, event, expected) => expect(shortcutFromKeyPress(event)).toBe(expected));
});

describe('native wrappers', () => {
  it.each([
    [new TypeError("Cannot read properties of undefined (reading 'invoke')"), '目前環境不支援桌面原生設定'],
    ['window.__KOVA_INTERNALS__ is undefined (evaluating "x["invoke"]")', '目前環境不支援桌面原生設定'],
    ['invalid shortcut "Ctrl+Alt+Nope": unknown key "Nope"', 'invalid shortcut "Ctrl+Alt+Nope": unknown key "Nope"'],
    [new Error(''), 'unknown error'],
    [undefined, 'unknown error'],
  ])('error text of %j', (error, text) => expect(nativeErrorText(error)).toBe(text));

  it('answers at once outside the desktop shell', async () => {
    expect(await registerToggleMainWindowShortcut('Ctrl+Alt+K')).toEqual({ ok: false, error: '目前環境不支援桌面原生設定' });
    expect(await getMainWindowHiddenState()).toEqual({ hidden: false });
  });

  it.each([
    [{ roomId: ' r1 ', messageId: '' }, { roomId: 'r1' }],
    [{ roomId: 'r1', messageId: ' m2 ' }, { roomId: 'r1', messageId: 'm2' }],
    [{ roomId: '  ' }, null],
    ['r1', null],
  ])('notification click %j', (payload, click) => expect(notificationClickOf(payload)).toEqual(click));
});
