// The signed-in page's desktop services in the real shell against the development backend: the
// account's unread total on the launcher, the stored shortcut, the quick-settings dialog, and the
// message sound played without a user gesture.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';
import { findWindow } from './lib/x11.mjs';
import { listenLauncher } from './lib/tray_host.mjs';

const MAIN = 'KovaDesktop';
const badgeEnvelope = (sequence, count) => ({
  envelope: { name: 'Kova.Message', code: 'Message', event: 'Create', sequence, content: { unread: { badgeUnreadCount: count } } },
});

describe('desktop settings and the account badge, signed in', () => {
  let backend;
  let shell;
  let launcher;
  const home = makeHome();
  const autostart = join(home.env.XDG_CONFIG_HOME, 'autostart', 'com.kova.desktop.desktop');
  const page = async (body, args = []) => (await shell.evaluate(body, args)).value;
  const has = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  const attr = (selector, name) => page('return document.querySelector(args[0])?.getAttribute(args[1]) ?? null;', [selector, name]);
  const click = (selector) => page('document.querySelector(args[0]).click(); return true;', [selector]);
  const mainShown = (want) => waitFor(() => (findWindow(shell.pid, MAIN)?.viewable ?? false) === want, `main ${want ? 'shown' : 'hidden'}`);
  const counts = () => launcher.lines.map((l) => l.count);
  const openDialog = async () => {
    // The settings are an entry of the team panel's menu.
    if (!(await has('[data-testid="desktop-settings-entry"]'))) {
      await waitFor(() => has('[data-testid="sidebar-team"]'), 'the team button');
      await click('[data-testid="sidebar-team"]');
    }
    await waitFor(() => has('[data-testid="desktop-settings-entry"]'), 'the settings entry');
    await click('[data-testid="desktop-settings-entry"]');
    await waitFor(() => has('[data-testid="desktop-settings-modal"]'), 'the dialog');
  };

  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    shell = await startShell({ home, keyring: true });
    launcher = await listenLauncher(shell.env);
    await shell.useWindow('main');
    await waitFor(() => has('[data-testid="login-qr"]'), 'the login page');
    // What an earlier run of this device stored: the language and a shortcut of the user's.
    await page(`localStorage.setItem('app-locale', 'zh-TW');
      localStorage.setItem('desktop-settings', JSON.stringify({ toggleMainWindowShortcut: 'Ctrl+Alt+K' }));
      location.reload(); return true;`);
    await waitFor(() => has('[data-testid="login-qr"]'), 'the login page again');
    const onceToken = (await control('phone')).last.qr;
    await control('phone', { action: 'Scan', onceToken });
    await control('phone', { action: 'Agree', onceToken });
    await waitFor(() => has('[data-testid="workspace"]'), 'the workspace');
  });
  after(async () => {
    launcher?.child.kill('SIGTERM');
    await shell?.stop();
    backend?.stop();
  });

  it('puts the account total on the launcher once per change', async () => {
    // A new session starts from 0, then the teams' total follows (the demo teams have unread messages).
    await waitFor(() => counts().at(-1) > 0, 'the total of the teams');
    const socketLogin = async () => (await control('socket')).some((e) => e.kind === 'login' && e.accepted);
    await waitFor(socketLogin, 'the socket login');
    // The pushed totals are made up; a reading of the backend's totals that ends later (the sign-in's
    // sync completing) rightly puts the backend's own back, so only what the pushes signalled is read.
    const from = counts().length;
    for (const [sequence, count] of [[1, 41], [2, 41], [3, 42]])
      assert.equal((await control('push', badgeEnvelope(sequence, count))).acknowledged, true);
    await waitFor(() => counts().slice(from).includes(42), 'the newest total');
    // Pushes that come together may be stored as one batch, which signals only its newest total.
    assert.ok(counts().slice(from).filter((c) => c === 41).length <= 1, `the same total twice gives one signal: ${counts().slice(from)}`);
  });

  it('toggles the main window with the shortcut stored before sign-in', async () => {
    await mainShown(true);
    await shell.waitForOutput(/toggle main window shortcut registered.*Ctrl\+Alt\+K/, 'the stored shortcut registered');
    execFileSync('xdotool', ['key', 'ctrl+alt+k']);
    await mainShown(false);
    execFileSync('xdotool', ['key', 'ctrl+alt+k']);
    await mainShown(true);
  });

  it('creates and removes the autostart entry with the launch switch', async () => {
    await shell.useWindow('main');
    await openDialog();
    const launch = '[data-testid="settings-launch-at-login"]';
    assert.equal(await attr(launch, 'aria-checked'), 'false');
    await click(launch);
    await waitFor(() => existsSync(autostart), 'the autostart entry');
    await waitFor(async () => (await attr(launch, 'aria-checked')) === 'true', 'the switch on');
    await click(launch);
    await waitFor(() => !existsSync(autostart), 'the autostart entry removed');
    await waitFor(async () => (await attr(launch, 'aria-checked')) === 'false', 'the switch off');
  });

  it('keeps system notifications off when no notification server offers actions', async () => {
    const toggle = '[data-testid="settings-system-notification"]';
    assert.equal(await attr(toggle, 'aria-checked'), 'false');
    await click(toggle);
    await waitFor(() => has('[data-testid="desktop-settings-error"]'), 'the error line');
    assert.equal(await page('return document.querySelector(\'[data-testid="desktop-settings-error"]\').textContent;'), '系統通知授權未開啟');
    assert.equal(await attr(toggle, 'aria-checked'), 'false');
    const stored = JSON.parse(await page('return localStorage.getItem("desktop-settings");'));
    assert.equal(stored.systemNotificationEnabled, undefined);
  });

  it('previews a sound without a user gesture', async () => {
    // Scripted clicks are no user gesture: the widget, whose view keeps the default policy, may not play.
    // A document remembers any earlier gesture (a click in an earlier test), so a fresh one is asked.
    await shell.useWindow('widget');
    let refused;
    try {
      await page('location.reload(); return true;');
      await waitFor(() => page('return document.readyState === "complete" && !!window.__KOVA_INTERNALS__;').catch(() => false), 'the widget page again');
      refused = await page(`try { await new Audio('data:audio/wav;base64,UklGRiQAAABXQVZFZm10IBAAAAABAAEARKwAAIhYAQACABAAZGF0YQAAAAA=').play(); return 'played'; }
        catch (e) { return e.name; }`);
    } finally {
      await shell.useWindow('main');
    }
    assert.equal(refused, 'NotAllowedError');
    await page(`window.__plays = [];
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function () {
        const started = play.call(this);
        started.then(() => window.__plays.push({ src: this.src, ok: true }), (e) => window.__plays.push({ src: this.src, ok: false, error: e.name }));
        return started;
      };
      const select = document.querySelector('[data-testid="settings-sound-select"]');
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, 'system-3');
      select.dispatchEvent(new Event('change', { bubbles: true }));
      return true;`);
    await click('[data-testid="settings-sound-preview"]');
    const plays = await waitFor(async () => {
      const seen = await page('return window.__plays;');
      return seen.length > 0 && seen;
    }, 'the preview played');
    assert.equal(plays[0].ok, true, JSON.stringify(plays[0]));
    assert.match(plays[0].src, /^blob:kova:\/\/localhost\//);
    const stored = JSON.parse(await page('return localStorage.getItem("device-notification-settings");'));
    assert.equal(stored.messageSoundId, 'system-3');
  });

  it('reads broken stored settings as the defaults', async () => {
    await page(`localStorage.setItem('desktop-settings', '{"toggleMainWindowShortcut": ');
      localStorage.setItem('device-notification-settings', '{oops'); location.reload(); return true;`);
    await waitFor(() => has('[data-testid="remembered-login"]'), 'the remembered login');
    await control('remember', { rememberMe: true });
    await shell.session.click('[data-testid="remembered-login"] button');
    await waitFor(() => has('[data-testid="workspace"]'), 'the workspace after the reload');
    await openDialog();
    assert.equal(await page('return document.querySelector(\'[data-testid="shortcut-recorder"]\').textContent;'), 'Ctrl+Alt+S');
    assert.equal(await page('return document.querySelector(\'[data-testid="settings-sound-select"]\').value;'), 'system-1');
    assert.equal(await attr('[data-testid="settings-message-sound"]', 'aria-checked'), 'true');
    assert.equal(await attr('[data-testid="settings-launch-at-login"]', 'aria-checked'), 'false');
  });

  it('sets the badge to 0 when the session ends', async () => {
    const before = launcher.lines.length;
    await control('force-offline', {});
    await waitFor(() => has('[data-testid="login-page"]'), 'the login page');
    await waitFor(() => launcher.lines.length > before && counts().at(-1) === 0, 'the total back to 0');
  });
});
