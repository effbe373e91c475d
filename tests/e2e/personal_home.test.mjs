// The personal home in the real shell against the development backend: the avatar changed through the
// desktop's file dialog with a square crop reaches the backend and the sidebar shows it after a restart;
// a file that is not a picture, a picture too large to decode, a blank or overlong name and a refused
// unbind each leave the profile as it was and say why.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { crc32 } from 'node:zlib';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { chooseInFileDialog } from './lib/file_dialog.mjs';
import { pageCall, pageQueries, roomsReady, signInByPhone } from './lib/signed_in.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const ME = 'acc-demo-1';
const PERSONAL_ROOM = 'room-person-1';

/** A PNG whose header states `width` × `height` pixels; nothing after the header. */
function pngHeaderOnly(width, height) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const type = Buffer.from('IHDR');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([type, ihdr])), 0);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(13, 0);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), length, type, ihdr, crc]);
}

describe('the personal home in the shell', () => {
  const files = mkdtempSync(join(tmpdir(), 'kova-avatar-'));
  const photo = join(files, 'portrait.png');
  const notPicture = join(files, 'notes.png');
  const huge = join(files, 'huge.png');
  const home = makeHome();
  let backend;
  let shell;
  let page;
  let q;

  const employee = async () => Object.values(await control(`workspace?tenantId=${TENANT}&kind=employees`)).find((e) => e.accountId === ME);
  const error = () => q.text('[data-testid="home-error"]');
  const pick = (path, errorLine = '[data-testid="home-error"]') => chooseInFileDialog(shell.pid, () => shell.session.click('[data-testid="home-avatar-change"]'), path, async () =>
    (await q.has('[data-testid="avatar-crop-dialog"]')) || (await q.has(errorLine)));

  const openHome = async () => {
    const roomId = PERSONAL_ROOM;
    await roomsReady(shell);
    await page('const s = window.__kovaAutomation.chatStore().getState(); await s.openWindow(args[0]); s.setActiveWindow(args[0]); return true;', [roomId]);
    const panelToggle = `[data-testid="chat-window-${roomId}"] [data-testid="chat-window-panel-toggle"]`;
    await waitFor(() => q.has(panelToggle), 'the personal room window');
    if (await q.has('[data-testid="personal-home-profile"]')) return;
    await shell.session.click(panelToggle);
    await waitFor(() => q.has('[data-testid="personal-home-profile"]'), 'the personal home');
  };
  const start = async () => {
    shell = await startShell({ home, keyring: true });
    page = pageCall(shell);
    q = pageQueries(page);
  };

  before(async () => {
    execFileSync('convert', ['-size', '640x400', 'gradient:#2563eb-#f59e0b', photo]);
    writeFileSync(notPicture, 'these are notes, not a picture');
    writeFileSync(huge, pngHeaderOnly(20_000, 10_000));
    backend = await startDevBackend();
    await control('reset', {});
    await start();
    await signInByPhone(shell);
    await openHome();
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
  });

  it('refuses a file that is not a picture and one of 200 megapixels, and keeps the avatar', async () => {
    const before = (await employee()).avatarId;
    await pick(notPicture);
    await waitFor(() => error(), 'the refusal of the notes');
    assert.equal(await q.has('[data-testid="avatar-crop-dialog"]'), false);
    // The next pick's answer is a new error line: the one shown now is marked as seen.
    await page('document.querySelector("[data-testid=home-error]").dataset.seen = "1"; return true;');
    await pick(huge, '[data-testid="home-error"]:not([data-seen])');
    await waitFor(() => error(), 'the refusal of the huge picture');
    assert.equal(await q.has('[data-testid="avatar-crop-dialog"]'), false);
    assert.equal((await employee()).avatarId, before);
  });

  it('changes the avatar with a square crop through the desktop file dialog; the sidebar shows it after a restart', async () => {
    await pick(photo, '[data-testid="avatar-crop-area"] img');
    await waitFor(() => q.has('[data-testid="avatar-crop-area"] img'), 'the picture in the crop area');
    await page(`const zoom = document.querySelector('[data-testid=avatar-crop-zoom]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(zoom, '1.5');
      zoom.dispatchEvent(new Event('input', { bubbles: true })); return true;`);
    await shell.session.click('[data-testid="avatar-crop-confirm"]');
    await waitFor(() => q.has('[data-testid="home-success"]'), 'the avatar updated');
    const avatarId = (await employee()).avatarId;
    assert.match(avatarId, /^avatar-/);
    // The sidebar's own avatar follows at once, not only after the next start.
    await waitFor(() => q.has('[data-testid="sidebar-me-avatar-image"]'), 'the new picture in the sidebar');

    await control('remember', { rememberMe: true });
    await shell.stop({ keepHome: true });
    await start();
    await shell.useWindow('main');
    await waitFor(() => q.has('[data-testid="remembered-login"] button'), 'the remembered login');
    await shell.session.click('[data-testid="remembered-login"] button');
    await waitFor(() => q.has('[data-testid="workspace"]'), 'the workspace', 60000);
    await waitFor(() => q.has('[data-testid="sidebar-me-avatar-image"]'), 'the avatar picture in the sidebar');
    // The sidebar shows the picture the backend keeps: the framed square, not the 640 × 400 original.
    const size = await waitFor(
      () => page('const img = document.querySelector("[data-testid=sidebar-me-avatar-image]"); return img.complete && img.naturalWidth ? [img.naturalWidth, img.naturalHeight] : null;'),
      'the sidebar picture decoded',
    );
    assert.equal(size[0], size[1], `a square avatar: ${size}`);
    assert.ok(size[0] < 400, `cropped at zoom 1.5: ${size}`);
  });

  it('refuses a blank name, cuts a pasted 500-character name to 18, and saves a new one', async () => {
    await openHome();
    await shell.session.click('[data-testid="home-name-edit"]');
    await page(`const field = document.querySelector('[data-testid=home-name-input]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '    ');
      field.dispatchEvent(new Event('input', { bubbles: true })); return true;`);
    await shell.session.click('[data-testid="home-name-save"]');
    await waitFor(() => error(), 'the blank name refused');
    assert.equal(await q.has('[data-testid="home-name-editor"]'), true, 'the editor stays open');

    await page(`const field = document.querySelector('[data-testid=home-name-input]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '長'.repeat(500));
      field.dispatchEvent(new Event('input', { bubbles: true })); return true;`);
    await waitFor(async () => (await q.text('[data-testid="home-name-count"]')) === '18/18', 'the name cut to 18');
    assert.equal(await page('return document.querySelector("[data-testid=home-name-input]").value;'), '長'.repeat(18));

    await page(`const field = document.querySelector('[data-testid=home-name-input]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '');
      field.dispatchEvent(new Event('input', { bubbles: true })); return true;`);
    await shell.session.sendKeys('[data-testid="home-name-input"]', '林怡君');
    await shell.session.click('[data-testid="home-name-save"]');
    await waitFor(() => q.has('[data-testid="home-success"]'), 'the name saved');
    assert.equal((await employee()).name, '林怡君');
    await waitFor(async () => (await q.text('[data-testid="home-name"]')) === '林怡君', 'the new name shown');
  });

  it('says so when the backend refuses an unbind, and keeps the LINE row', async () => {
    await control('fault', { match: { operationName: 'UnbindAccountScope' }, envelope: { success: true, code: 'OK', msg: '', data: false }, times: 1 });
    // A LINE sign-in bound to this account on the backend; the home reads it when it opens.
    await control('fault', { match: { operationName: 'AccountScopeItems' }, envelope: { success: true, code: 'OK', msg: '', data: [{ id: 's1', accountId: ME, channel: 'Line', scopeId: 'U123', name: 'LINE' }] } });
    await shell.session.click('[data-testid="chat-window-panel-close"]').catch(() => undefined);
    await openHome();
    await waitFor(() => q.has('[data-testid="home-unbind-Line"]'), 'the LINE row');
    await shell.session.click('[data-testid="home-unbind-Line"]');
    await waitFor(() => q.has('[data-testid="home-unbind-confirm"]'), 'the confirmation');
    await shell.session.click('[data-testid="home-unbind-confirm"]');
    await waitFor(async () => (await error()) === '解除綁定失敗', 'the refusal shown');
    assert.equal(await q.has('[data-testid="home-unbind-Line"]'), true, 'LINE still bound');
  });
});
