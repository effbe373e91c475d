// Sending from the desktop in the real program: a message shared to the X clipboard (read back with xclip),
// a file picked with the desktop's file dialog (driven with xdotool) coming back with its bytes, and a
// screenshot from a stand-in `flameshot` landing on the clipboard and among the attachments to send.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDevBackend } from './lib/dev_backend.mjs';
import { chooseInFileDialog } from './lib/file_dialog.mjs';
import { pageCall } from './lib/signed_in.mjs';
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
    home = makeHome();
    shell = await startShell({ home });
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

  it('a file picked in the desktop dialog comes back with its bytes', async () => {
    const picture = join(home.root, 'pick', 'Shop Photo.png');
    mkdirSync(join(home.root, 'pick'), { recursive: true });
    writeFileSync(picture, PNG_1X1);
    await chooseInFileDialog(
      shell.pid,
      () => call(`window.__picked = 'pending';
        window.__kovaAutomation.pickMedia().then((v) => (window.__picked = v), (e) => (window.__picked = 'rejected: ' + e));`),
      picture,
      async () => (await shell.evaluate('return window.__picked;')).value !== 'pending',
    );
    const picked = (await shell.evaluate('return window.__picked;')).value;
    assert.deepEqual(
      { status: picked.status, name: picked.name, type: picked.type, meta: picked.meta },
      { status: 'selected', name: 'Shop Photo.png', type: 'image/png', meta: { name: 'Shop Photo.png', mimeType: 'image/png', size: PNG_1X1.length, extension: 'png' } },
    );
    assert.deepEqual(Buffer.from(picked.bytes), PNG_1X1);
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
