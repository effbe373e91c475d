// Sending from the desktop in the real program: a message shared to the X clipboard (read back with xclip),
// a file picked with the desktop's file dialog (driven with xdotool) coming back with its bytes, and a
// screenshot from a stand-in `flameshot` landing on the clipboard and among the attachments to send.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDevBackend } from './lib/dev_backend.mjs';
import { chooseInFileDialog, withoutRecentFiles } from './lib/file_dialog.mjs';
import { pageCall, signInByPhone } from './lib/signed_in.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';

const PNG_1X1 = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const clipboard = (target) => execFileSync('xclip', ['-selection', 'clipboard', '-o', ...(target ? ['-t', target] : [])], { timeout: 10000 });

describe('sending from the desktop', () => {
  let backend;
  let shell;
  let home;
  let call;
  before(async () => {
    backend = await startDevBackend();
    home = withoutRecentFiles(makeHome());
    shell = await startShell({ home, keyring: true });
    await shell.useWindow('main');
    call = pageCall(shell);
    await waitFor(async () => (await shell.evaluate('return typeof window.__kovaAutomation?.shareMessage === "function";')).value, 'the desktop hooks');
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
  });

  it('sharing a location puts "[位置] address" on the clipboard and says it was copied', async () => {
    const notes = await call('return window.__kovaAutomation.shareMessage(args[0]);', [{ id: 'm-loc', type: 'location', text: '', location: { address: '台北市信義路五段7號' } }]);
    assert.equal(notes.length, 1);
    assert.match(notes[0], /^success: /);
    await waitFor(() => clipboard().toString().includes('[位置] 台北市信義路五段7號'), 'the shared text on the clipboard');
    assert.equal(clipboard().toString(), '分享消息\n[位置] 台北市信義路五段7號');
  });

  const pickInDialog = (path, start) => chooseInFileDialog(
    shell.pid,
    () => call(`window.__picked = 'pending'; ${start}.then((v) => (window.__picked = v), (e) => (window.__picked = 'rejected: ' + e));`),
    path,
    async () => (await shell.evaluate('return window.__picked;')).value !== 'pending',
  ).then(async () => (await shell.evaluate('return window.__picked;')).value);
  /** What the page of the current window gets for `url`: status and text, or the failure of the fetch. */
  const fetchInPage = (url) => call('try { const r = await fetch(args[0]); return { status: r.status, text: r.status === 200 ? null : await r.text() }; } catch (e) { return { failed: String(e) }; }', [url]);

  it('a file picked in the desktop dialog comes back with its bytes, once, to the page that picked it', async () => {
    const picture = join(home.root, 'pick', 'Shop Photo.png');
    mkdirSync(join(home.root, 'pick'), { recursive: true });
    writeFileSync(picture, PNG_1X1);
    const picked = await pickInDialog(picture, 'window.__kovaAutomation.pickMedia()');
    assert.deepEqual(
      { status: picked.status, name: picked.name, type: picked.type, meta: picked.meta },
      { status: 'selected', name: 'Shop Photo.png', type: 'image/png', meta: { name: 'Shop Photo.png', mimeType: 'image/png', size: PNG_1X1.length, extension: 'png' } },
    );
    assert.deepEqual(Buffer.from(picked.bytes), PNG_1X1);
    // The address names no file: read once, it answers no more; a guessed or altered one never did.
    assert.match(picked.url, /^kova:\/\/localhost\/__kova_file\/[0-9a-f]{32}$/);
    assert.deepEqual(await fetchInPage(picked.url), { status: 404, text: 'this file was not picked here, or was read already: pick it again' });
    for (const url of [`kova://localhost/__kova_file/${'0'.repeat(32)}`, 'kova://localhost/__kova_file/..%2F..%2Fetc%2Fhostname', `kova://localhost/__kova_file/${picture}`]) {
      assert.equal((await fetchInPage(url)).status, 404, url);
    }
    // The picture's second address, for it scaled by the shell, is a loan of its own, also good once.
    assert.match(picked.scaledUrl, /^kova:\/\/localhost\/__kova_file\/[0-9a-f]{32}$/);
    assert.notEqual(picked.scaledUrl, picked.url);
    assert.deepEqual(await fetchInPage(`${picked.scaledUrl}?width=2&height=2&quality=92`), { status: 422, text: 'the size asked for is not a reduction of the picture' });
    assert.equal((await fetchInPage(`${picked.scaledUrl}?width=1&height=1&quality=92`)).status, 404);

    // A pick the page has not read yet: no other window's page gets it, and it ends when the session does.
    const lend = `window.__KOVA_INTERNALS__.invoke('plugin:dialog|open', { options: { grant: true, filters: [{ name: 'Images', extensions: ['png'] }] } })`;
    const unread = await pickInDialog(picture, lend);
    assert.equal(unread.name, 'Shop Photo.png');
    await shell.useWindow('widget');
    assert.deepEqual(await fetchInPage(unread.url), { status: 404, text: 'this file was picked in another window' });
    await shell.useWindow('main');
  });

  it('a pick the page has not read ends when the user signs out', async () => {
    const picture = join(home.root, 'pick', 'Shop Photo.png');
    await signInByPhone(shell);
    const unread = await pickInDialog(picture, `window.__KOVA_INTERNALS__.invoke('plugin:dialog|open', { options: { grant: true } })`);
    assert.match(unread.url, /^kova:\/\/localhost\/__kova_file\//);
    const shows = async (selector) => (await shell.evaluate('return document.querySelector(args[0]) !== null;', [selector])).value;
    await shell.session.click('[data-testid="sidebar-team"]');
    await waitFor(() => shows('[data-testid="drawer-logout"]'), 'the team panel');
    await shell.session.click('[data-testid="drawer-logout"]');
    await waitFor(() => shows('[data-testid="drawer-logout-confirm"]'), 'the confirmation');
    await shell.session.click('[data-testid="drawer-logout-confirm"]');
    await waitFor(() => shows('[data-testid="login-page"]'), 'the login page');
    const log = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', 'logs', 'app.log');
    await waitFor(() => readFileSync(log, 'utf8').includes('[file-grants] phase=revoked unread=1'), 'the unread pick revoked');
    assert.deepEqual(await fetchInPage(unread.url), { status: 404, text: 'this file was not picked here, or was read already: pick it again' });
  });

  it('a chosen file that is no picture or video is refused as an upload is, and nothing is lent', async () => {
    const notes = join(home.root, 'pick', 'notes.txt');
    writeFileSync(notes, 'not a picture');
    const lend = `window.__KOVA_INTERNALS__.invoke('plugin:dialog|open', { options: { grant: true } })`;
    assert.equal(await pickInDialog(notes, lend), 'rejected: 不支持的媒體文件：只允許圖片或影片');
  });

  it('a screenshot from the tool lands on the clipboard and among the attachments to send', async () => {
    const bin = join(home.root, 'tools');
    mkdirSync(bin, { recursive: true });
    writeFileSync(join(bin, 'shot.png'), PNG_1X1);
    const tool = join(bin, 'flameshot');
    writeFileSync(tool, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${join(bin, 'calls')}'\ncat '${join(bin, 'shot.png')}'\n`);
    chmodSync(tool, 0o755);
    const result = await call('return window.__kovaAutomation.captureScreenshot(args[0]);', [{ flameshotPath: tool, flameshotConsent: true }]);
    assert.deepEqual(result.alerts, []);
    assert.equal(result.pending.length, 1);
    const [pending] = result.pending;
    assert.match(pending.name, /^screenshot-\d+\.png$/);
    assert.match(pending.id, /^\d+-[0-9a-z]{6}$/);
    assert.deepEqual([pending.type, pending.source, pending.fileName, pending.fileType, pending.urlStart], ['image', 'screenshot', pending.name, 'image/png', 'data:image/png;base64,']);
    assert.deepEqual(pending.head, PNG_SIGNATURE);
    await waitFor(() => { try { return [...clipboard('image/png').subarray(0, 8)].join() === PNG_SIGNATURE.join(); } catch { return false; } }, 'the picture on the clipboard');
  });

  it('without consent the capture runs nothing and the settings dialog asks for it', async () => {
    const result = await call('return window.__kovaAutomation.captureScreenshot(args[0]);', [{ flameshotPath: '/usr/bin/flameshot', flameshotConsent: false }]);
    assert.deepEqual(result.pending, []);
    assert.equal(result.dialogOpen, true);
    assert.ok(result.dialogMessage.includes('Flameshot'), result.dialogMessage);
  });
});
