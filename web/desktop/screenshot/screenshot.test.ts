// The screenshot flow's decisions, with the shell's commands answered by a table (the real commands run in
// tests/e2e/screenshot_share.test.mjs).
import { beforeEach, describe, expect, test } from 'vitest';
import { clipboardAlert, isPermissionMessage, pendingScreenshot } from './screenshot-rules';
import { createScreenshotService, type ScreenshotDeps } from './screenshot-service';
import { readScreenshotSettings, SCREENSHOT_SETTINGS_KEY } from './screenshot-settings';

const PNG_BASE64 = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
const t = (key: string, values?: Record<string, unknown>) => (values ? `${key} ${JSON.stringify(values)}` : key);

type Answers = Record<string, (args?: Record<string, unknown>) => unknown>;

function setUp(answers: Answers, extra: Partial<ScreenshotDeps> = {}) {
  const calls: string[] = [];
  const alerts: string[] = [];
  const pending: string[] = [];
  const invoker = async <T,>(command: string, args?: Record<string, unknown>): Promise<T> => {
    calls.push(command);
    const answer = answers[command];
    if (!answer) throw new Error(`unexpected ${command}`);
    return (await answer(args)) as T;
  };
  const service = createScreenshotService({
    t, invoker, isDesktop: true, userAgent: 'Mozilla/5.0 (X11; Linux x86_64)', isSecureContext: true, clipboard: null,
    addPendingAttachment: (a) => pending.push(a.name), isMerged: () => false, alert: (text) => alerts.push(text), confirm: () => false,
    later: () => undefined, ...extra,
  });
  return { service, calls, alerts, pending };
}

const found = { installed: true, commandPath: '/usr/bin/flameshot', candidates: ['/usr/bin/flameshot'] };

beforeEach(() => localStorage.clear());

describe('capture', () => {
  test('without consent the settings dialog asks for it and nothing runs', async () => {
    const { service, calls } = setUp({ detect_flameshot_installation: () => found });
    await service.capture();
    expect(service.store.getState()).toMatchObject({ dialogOpen: true, dialogMessage: 'screenshot.consentFirst' });
    await expect.poll(() => service.store.getState().status).toBe('screenshot.detected');
    expect(calls).toEqual(['detect_flameshot_installation']);
    // The detected path is kept as the saved one.
    expect(readScreenshotSettings().flameshotPath).toBe('/usr/bin/flameshot');
  });

  test('a capture goes to the clipboard and the attachments waiting to be sent', async () => {
    const { service, calls, alerts, pending } = setUp({ capture_flameshot: () => PNG_BASE64, write_image_clipboard: () => null });
    service.updateSettings({ flameshotConsent: true, flameshotPath: ' /opt/flameshot ' });
    await service.capture();
    expect(calls).toEqual(['capture_flameshot', 'write_image_clipboard']);
    expect(pending).toHaveLength(1);
    expect(pending[0]).toMatch(/^screenshot-\d+\.png$/);
    expect(alerts).toEqual([]);
  });

  test('a clipboard failure still queues the picture and says so', async () => {
    const { service, alerts, pending } = setUp({ capture_flameshot: () => PNG_BASE64, write_image_clipboard: () => { throw new Error('剪贴板被占用'); } });
    service.updateSettings({ flameshotConsent: true, flameshotPath: '/usr/bin/flameshot' });
    await service.capture();
    expect(pending).toHaveLength(1);
    expect(alerts).toEqual(['screenshot.clipboardFailedWith {"message":"剪贴板被占用"}']);
  });

  test.each([
    ['no data from the tool', '截图未返回截图数据', true],
    ['another failure', 'flameshot exited with status 3', false],
  ])('%s: alerted, with the permission hint when it points at permissions', async (_name, message, hint) => {
    const { service, alerts, pending } = setUp({ capture_flameshot: () => { throw new Error(message); }, detect_flameshot_installation: () => found });
    service.updateSettings({ flameshotConsent: true, flameshotPath: '/usr/bin/flameshot' });
    await service.capture();
    expect(alerts).toEqual([message]);
    expect(pending).toEqual([]);
    expect(service.store.getState().dialogMessage).toBe(hint ? 'screenshot.permissionHint' : '');
  });

  test('no path and no detection: the dialog says to install the tool', async () => {
    const { service } = setUp({ detect_flameshot_installation: () => ({ installed: false, commandPath: null, candidates: [] }) });
    service.updateSettings({ flameshotConsent: true });
    await service.capture();
    expect(service.store.getState().dialogMessage).toBe('screenshot.notInstalled');
  });

  test('outside the shell: one alert, nothing else', async () => {
    const { service, alerts } = setUp({}, { isDesktop: false, invoker: null });
    await service.capture();
    expect(alerts).toEqual(['screenshot.desktopOnly']);
  });
});

describe('download', () => {
  test.each([
    ['without consent', false, {}, { status: 'screenshot.downloadConsent' }],
    ['downloaded and opened', true, { download_flameshot: () => '/home/u/Downloads/flameshot/f.deb', open_path: () => null }, { downloadLine: 'screenshot.downloadedOpened {"path":"/home/u/Downloads/flameshot/f.deb"}' }],
    ['downloaded, not opened', true, { download_flameshot: () => '/d/f.deb', open_path: () => { throw new Error('no handler'); } }, { downloadLine: 'screenshot.downloadedNotOpened {"path":"/d/f.deb","reason":"no handler"}' }],
    ['failed', true, { download_flameshot: () => { throw new Error(''); } }, { downloadLine: 'screenshot.downloadFailed' }],
  ])('%s', async (_name, consent, answers: Answers, expected) => {
    const { service } = setUp(answers);
    service.updateSettings({ flameshotConsent: consent });
    await service.download();
    expect(service.store.getState()).toMatchObject({ ...expected, downloading: false });
  });
});

describe('rules', () => {
  test.each([
    [{ message: '写入剪贴板失败：busy', requiresSecureContext: false }, 'screenshot.clipboardFailedSuffix {"message":"写入剪贴板失败：busy"}'],
    [{ message: ' busy ', requiresSecureContext: false }, 'screenshot.clipboardFailedWith {"message":"busy"}'],
    [{ message: '', requiresSecureContext: true }, 'screenshot.clipboardNeedsSecure'],
    [{ message: '', requiresSecureContext: false }, 'screenshot.clipboardNeedsPermission'],
  ])('clipboard alert for %j', (error, expected) => expect(clipboardAlert({ ...error, isPermission: false }, t)).toBe(expected));

  test.each([['Permission denied', true], ['NotAllowedError: not allowed', true], ['未授权访问', true], ['busy', false]])('%j is a permission problem: %s', (message, expected) =>
    expect(isPermissionMessage(message)).toBe(expected));

  test('a pending screenshot is named by the time and identified by time and six base-36 characters', () => {
    const pending = pendingScreenshot('data:image/png;base64,AA==', new Blob([new Uint8Array([1])]), 1_700_000_000_000, () => 0.5);
    expect(pending).toMatchObject({ id: '1700000000000-iiiiii', name: 'screenshot-1700000000000.png', type: 'image', source: 'screenshot' });
    expect([pending.file.name, pending.file.type]).toEqual(['screenshot-1700000000000.png', 'image/png']);
  });

  test.each([['not json', '{'], ['not an object', '7']])('unreadable settings (%s) give the defaults', (_name, stored) => {
    localStorage.setItem(SCREENSHOT_SETTINGS_KEY, stored);
    expect(readScreenshotSettings()).toEqual({ flameshotPath: '', flameshotConsent: false });
  });
});
