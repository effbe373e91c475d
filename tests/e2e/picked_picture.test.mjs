// A picture too large to send, picked in the desktop's dialog, is scaled by the shell (the address lent
// with the pick answers it as a JPEG) and uploaded by the page: the stored file is read back with
// ImageMagick. A damaged picture is refused with the preparation's text.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { BACKEND, control, startDevBackend } from './lib/dev_backend.mjs';
import { chooseInFileDialog, windowsOf, withoutRecentFiles } from './lib/file_dialog.mjs';
import { signInByPhone } from './lib/signed_in.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';
import { encodePng } from '../fake-backend/lib/png.mjs';

// Two pixels wider than the side limit: scaled by 10000 / 10002, the 20 rows become 19.
const WIDTH = 10002;
const HEIGHT = 20;

/** Transparent on the left half, opaque red on the right. */
function halfRedPng() {
  const rowBytes = 1 + WIDTH * 4;
  const raw = Buffer.alloc(rowBytes * HEIGHT);
  for (let y = 0; y < HEIGHT; y++) {
    for (let x = WIDTH / 2; x < WIDTH; x++) raw.set([255, 0, 0, 255], y * rowBytes + 1 + x * 4);
  }
  return encodePng(WIDTH, HEIGHT, raw, { alpha: true });
}

describe('a large picked picture', () => {
  let backend;
  let shell;
  let home;
  before(async () => {
    backend = await startDevBackend();
    home = withoutRecentFiles(makeHome());
    shell = await startShell({ home, keyring: true });
    await signInByPhone(shell);
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
  });

  /** Picks `path` and sends it the way the composer does: read, prepared, uploaded. The answer or the failure. */
  async function pickAndUpload(path) {
    const windows = windowsOf(shell.pid).length;
    await chooseInFileDialog(
      shell.pid,
      () => shell.evaluate(`window.__upload = 'pending';
        window.__kovaAutomation.uploadPickedPicture().then((v) => (window.__upload = v), (e) => (window.__upload = { rejected: String(e) }));`),
      path,
      async () => windowsOf(shell.pid).length <= windows,
    );
    return waitFor(async () => {
      const value = (await shell.evaluate('return window.__upload;')).value;
      return value === 'pending' ? null : value;
    }, 'the upload', 120_000);
  }

  const fetchInPage = async (url) =>
    (await shell.evaluate('const r = await fetch(args[0]); return { status: r.status, text: await r.text() };', [url])).value;

  it('is scaled by the shell to 10000 × 19 on white, stored as that JPEG; its scaled address is then used up', async () => {
    const picture = join(home.root, 'wide.png');
    writeFileSync(picture, halfRedPng());
    const sent = await pickAndUpload(picture);
    assert.deepEqual(
      { resized: sent.resized, width: sent.width, height: sent.height, rejected: sent.rejected },
      { resized: true, width: 10000, height: 19, rejected: undefined },
    );
    assert.match(sent.scaledUrl, /^kova:\/\/localhost\/__kova_file\/[0-9a-f]{32}$/);
    assert.deepEqual(await fetchInPage(sent.scaledUrl), { status: 404, text: 'this file was not picked here, or was read already: pick it again' });

    const stored = join(home.root, 'stored.jpg');
    const bytes = Buffer.from(await (await fetch(new URL(sent.fileUrl, BACKEND))).arrayBuffer());
    assert.equal(bytes.length, sent.uploadedBytes);
    writeFileSync(stored, bytes);
    const describe = (format) => execFileSync('convert', [stored, '-format', format, 'info:'], { encoding: 'utf8' });
    assert.equal(describe('%m %w %h'), 'JPEG 10000 19');
    // The transparent half is white, not black; the opaque half keeps its red.
    const [left, right] = [describe('%[fx:int(255*p{10,9}.r)] %[fx:int(255*p{10,9}.g)] %[fx:int(255*p{10,9}.b)]'), describe('%[fx:int(255*p{9990,9}.r)] %[fx:int(255*p{9990,9}.g)] %[fx:int(255*p{9990,9}.b)]')].map((t) => t.split(' ').map(Number));
    assert.ok(left.every((c) => c > 245), `left ${left}`);
    assert.ok(right[0] > 230 && right[1] < 25 && right[2] < 25, `right ${right}`);
  });

  it('cut short, it is refused with the preparation\'s text and nothing is uploaded', async () => {
    const picture = join(home.root, 'cut.png');
    const whole = halfRedPng();
    writeFileSync(picture, whole.subarray(0, Math.floor(whole.length / 2)));
    const uploads = async () => (await control('requests')).filter((e) => e.path === '/base/attachment/v2/message/upload').length;
    const before = await uploads();
    const sent = await pickAndUpload(picture);
    assert.deepEqual(sent, { rejected: 'Error: 圖片壓縮失敗，請重新選擇圖片' });
    assert.equal(await uploads(), before);
  });
});
