// Message media in Chromium: pictures of bubbles come from the media cache (one request per file,
// however many bubbles show it), the cache keeps to its bounds, file downloads are queued and a
// PDF opens in a sandboxed frame of its own address.
import assert from 'node:assert/strict';
import { after, before, it } from 'node:test';
import { startPages } from './harness.mjs';

// A 1×1 PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');

let pages;
before(async () => {
  pages = await startPages();
});
after(async () => {
  await pages?.stop();
});

/** Opens the fixture with the download endpoints answered here; `requests` lists the file ids asked for. */
async function openMedia({ holdAddresses = false } = {}) {
  const page = await pages.open('/tests-pages/fixtures/media.html');
  const requests = [];
  await page.route(`${pages.origin}/api/base/attachment/v1/file/download`, async (route) => {
    const body = JSON.parse(route.request().postData() ?? '{}');
    requests.push(`${body.fileId}:${body.isDownloadThumbnail}`);
    await route.fulfill({ status: 200, contentType: 'image/png', body: PNG });
  });
  await page.route(`${pages.origin}/api/base/attachment/v1/file/download/redirect/url/**`, async (route) => {
    if (holdAddresses) return; // never answered: the download stays running
    const id = decodeURIComponent(new URL(route.request().url()).pathname.split('/').pop());
    await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ success: true, data: { url: `${pages.origin}/files/${id}` } }) });
  });
  await page.waitForFunction(() => window.media !== undefined);
  return { page, requests };
}

it('two bubbles of one file id send one request and share one address', async () => {
  const { page, requests } = await openMedia();
  await page.evaluate(() => window.media.showImages(['f-1', 'f-1', 'f-2']));
  await page.waitForFunction(() => window.media.shownCount() === 3);
  assert.deepEqual(requests.sort(), ['f-1:true', 'f-2:true']);
  const sources = await page.$$eval('img', (images) => images.map((img) => img.getAttribute('src')));
  assert.equal(sources[0], sources[1]);
  assert.match(sources[0], /^blob:/);
  // Shown again later (a re-opened window): served from the cache, no new request.
  await page.evaluate(() => window.media.showImages([]));
  await page.evaluate(() => window.media.showImages(['f-1']));
  await page.waitForFunction(() => window.media.shownCount() === 1);
  assert.equal(requests.length, 2);
  await page.close();
});

it('stays within its bounds after 500 pictures', async () => {
  const { page, requests } = await openMedia();
  const ids = Array.from({ length: 500 }, (_, i) => `bulk-${i}`);
  for (let start = 0; start < ids.length; start += 100) {
    await page.evaluate((batch) => window.media.showImages(batch), ids.slice(start, start + 100));
    await page.waitForFunction(() => window.media.shownCount() === 100);
  }
  assert.equal(requests.length, 500);
  const { stats, limits } = await page.evaluate(async () => ({ stats: await window.media.stats(), limits: window.media.limits }));
  assert.ok(stats.entries <= limits.maxEntries, `${stats.entries} entries`);
  assert.ok(stats.entries >= limits.maxEntries - 100, 'the newest pictures stay cached');
  assert.ok(stats.urls <= limits.maxUrls, `${stats.urls} object URLs`);
  await page.close();
});

it('queues file downloads and turns the sixth away', async () => {
  const { page } = await openMedia({ holdAddresses: true });
  const statuses = await page.evaluate(() => ['a', 'b', 'c', 'd', 'e', 'f'].map((id) => window.media.downloadFile(id, `${id}.zip`)));
  assert.deepEqual(statuses, ['downloading', 'downloading', 'queued', 'queued', 'queued', 'rejected']);
  assert.deepEqual(await page.evaluate(() => window.media.notes), ['下载任务过多，请稍后再试']);
  await page.close();
});

it('shows a PDF in a sandboxed frame of its own address', async () => {
  const { page } = await openMedia();
  await page.evaluate(() => window.media.downloadFile('doc-1', '合約.pdf', 'application/pdf'));
  await page.waitForSelector('[data-testid="media-preview-dialog"][data-preview-type="pdf"] iframe');
  const frame = await page.$eval('[data-testid="media-preview-dialog"] iframe', (f) => ({ src: f.getAttribute('src'), sandbox: f.getAttribute('sandbox') }));
  assert.equal(frame.src, `${pages.origin}/files/doc-1`);
  assert.equal(frame.sandbox, 'allow-scripts');
  assert.equal(await page.textContent('[data-testid="media-preview-dialog"] h2'), '合約.pdf');
  await page.close();
});

it('hands a file it cannot preview to the desktop shell', async () => {
  // A stand-in of the shell's page channel that records the commands it is given.
  const shellDouble = () => {
    window.opened = [];
    window.__KOVA_INTERNALS__ = {
      label: 'main',
      invoke: async (command, args) => {
        window.opened.push([command, args]);
        return null;
      },
      addHandler: () => 0,
      removeHandler: () => undefined,
    };
  };
  const page = await pages.open('/tests-pages/fixtures/media.html', { initScript: shellDouble });
  await page.route(`${pages.origin}/api/base/attachment/v1/file/download/redirect/url/**`, (route) =>
    route.fulfill({ status: 200, contentType: 'text/plain', body: 'https://files.kova.example/a.zip' }),
  );
  await page.waitForFunction(() => window.media !== undefined);
  await page.evaluate(() => window.media.downloadFile('zip-1', '資料.zip', 'application/zip'));
  const opens = () => page.evaluate(() => window.opened.filter(([command]) => command === 'open_path'));
  await page.waitForFunction(() => window.opened.some(([command]) => command === 'open_path'));
  assert.deepEqual(await opens(), [['open_path', { path: 'https://files.kova.example/a.zip' }]]);
  assert.equal(await page.$('[data-testid="media-preview-dialog"]'), null);
  await page.close();
});
