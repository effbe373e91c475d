// Attachment uploads in Chromium against the development backend: progress as the bytes leave (whole
// percentages that only rise), cancellation part-way, and image preparation before upload.
import assert from 'node:assert/strict';
import { after, before, it } from 'node:test';
import { startFakeBackend } from '../../tests/fake-backend/lib/app.mjs';
import { startPages } from './harness.mjs';

const UPLOAD_PATH = '/base/attachment/v2/message/upload';
// Larger than what the loopback socket buffers hold, so a held upload stops part-way.
const LARGE = 48 * 1024 * 1024;

let pages;
let backend;
before(async () => {
  pages = await startPages();
  backend = await startFakeBackend({ origins: [pages.origin] });
});
after(async () => {
  await backend?.close();
  await pages?.stop();
});

const control = (action, body) =>
  fetch(`${backend.url}/__control/${action}`, { method: body ? 'POST' : 'GET', headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body) }).then((r) => r.json());

async function openUpload() {
  await control('reset', {});
  const token = `page-${Math.random()}`;
  await control('tokens', { token });
  const query = new URLSearchParams({ api: `${backend.url}/`, token });
  const page = await pages.open(`/tests-pages/fixtures/upload.html?${query}`);
  await page.waitForFunction(() => window.upload !== undefined);
  return page;
}

const strictlyRising = (list) => list.every((p, i) => Number.isInteger(p) && (i === 0 || p > list[i - 1]));

it('reports progress that only rises, to 100, while the backend takes the body', async () => {
  const page = await openUpload();
  await control('hold', { path: UPLOAD_PATH });
  await page.evaluate((size) => window.upload.start(size, 'big.bin', 'application/octet-stream'), LARGE);
  await page.waitForFunction(() => window.upload.state().progress.length > 0);
  const early = await page.evaluate(() => window.upload.state().progress);
  assert.ok(early.at(-1) < 100, `held upload already at ${early.at(-1)}`);
  await control('release', { path: UPLOAD_PATH });
  await page.waitForFunction(() => window.upload.state().outcome !== null);
  const { progress, outcome } = await page.evaluate(() => window.upload.state());
  assert.equal(outcome.ok, true, JSON.stringify(outcome));
  assert.ok(strictlyRising(progress), JSON.stringify(progress));
  assert.equal(progress.at(-1), 100);
  assert.equal(outcome.value.fileSize, LARGE);
  assert.ok([...backend.state.files.values()].some((f) => f.data.length === LARGE && f.name === 'big.bin'));
  await page.close();
});

it('a cancel part-way fails as an abort, reports nothing more and leaves nothing stored', async () => {
  const page = await openUpload();
  const storedBefore = backend.state.files.size;
  await control('hold', { path: UPLOAD_PATH });
  await page.evaluate((size) => window.upload.start(size, 'big.bin', 'application/octet-stream'), LARGE);
  await page.waitForFunction(() => window.upload.state().progress.length > 0);
  await page.evaluate(() => window.upload.cancel());
  await page.waitForFunction(() => window.upload.state().outcome !== null);
  const cancelled = await page.evaluate(() => window.upload.state());
  assert.deepEqual(cancelled.outcome, { ok: false, name: 'AbortError', message: 'aborted' });
  await control('release', { path: UPLOAD_PATH });
  // The backend sees the body end early and keeps nothing.
  await waitFor(async () => (await control('requests')).some((e) => e.path === UPLOAD_PATH && e.aborted));
  assert.equal(backend.state.files.size, storedBefore);
  assert.deepEqual(await page.evaluate(() => window.upload.state().progress), cancelled.progress);
  await page.close();
});

async function waitFor(condition) {
  for (;;) {
    if (await condition()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

it('a 12000 × 3000 picture is scaled to 10000 × 2500 as a JPEG on white; a small one is kept', async () => {
  const page = await openUpload();
  const wide = await page.evaluate(() => window.upload.prepare(12000, 3000));
  assert.equal(wide.ok, true, JSON.stringify(wide));
  assert.deepEqual(wide.size, [12000, 3000, 10000, 2500]);
  assert.deepEqual([wide.resized, wide.name, wide.type, wide.lastModified], [true, 'wide.jpg', 'image/jpeg', 1_700_000_000_000]);
  // Transparent parts come out white, not black; opaque parts keep their colour.
  assert.ok(wide.transparentCorner.slice(0, 3).every((c) => c > 245), JSON.stringify(wide.transparentCorner));
  assert.ok(wide.opaqueCorner[0] > 230 && wide.opaqueCorner[1] < 25, JSON.stringify(wide.opaqueCorner));
  const small = await page.evaluate(() => window.upload.prepare(300, 200));
  assert.deepEqual([small.same, small.resized, small.size], [true, false, [300, 200, 300, 200]]);
  assert.deepEqual(small.transparentCorner, [0, 0, 0, 0]);
  await page.close();
});

it('a picture whose header states too many pixels is refused before decoding', async () => {
  const page = await openUpload();
  // A PNG signature and IHDR stating 70000 × 50000, and nothing else: only the header is read.
  const header = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 1, 0x11, 0x70, 0, 0, 0xc3, 0x50, 8, 6, 0, 0, 0];
  const answer = await page.evaluate((bytes) => window.upload.prepareBytes(bytes, 'huge.png', 'image/png'), header);
  assert.deepEqual(answer, { ok: false, name: 'Error', message: '圖片壓縮失敗，請重新選擇圖片' });
  assert.ok(pages.consoleLines.some((line) => line.includes('[image-upload-preprocess] image too large to decode')));
  await page.close();
});
