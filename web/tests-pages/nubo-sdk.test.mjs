// The mini-app SDK (NuboJS) as a mini-app page loads it, in a cross-origin frame whose KovaAPI is the
// injected bridge script, with a host page that answers like the workspace's host: init with the profile,
// keyed calls with their own answers (in reverse order, so matching by key is what decides).
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const bridgePath = join(here, '..', '..', 'src', 'nubo_bridge', 'nuboLegacyBridgeAdapter.js');
const sdkPath = join(here, '..', 'public', 'nubo', 'nubo.js');

const HOST = `<!doctype html><meta charset="utf-8"><body>
<script>
  window.hostSeen = [];
  const answers = {
    init: () => ({ code: 'Nubo.OK', data: { id: 'u-1', nickName: '客服', authToken: null, clientType: 'kova' }, nuboId: 'card', nuboItem: { id: 'card' }, info: { openerScene: 'Room', roomId: 'r-1' } }),
    getNuboItem: (params) => ({ code: 'Nubo.OK', data: { id: params.nuboId } }),
  };
  const held = [];
  window.addEventListener('message', (event) => {
    const data = event.data;
    if (!data || data.__kovaNuboBridge !== true || data.type !== 'request') return;
    window.hostSeen.push(data.method);
    const answer = () => event.source.postMessage({ __kovaNuboBridge: true, type: 'response', callbackId: data.callbackId, response: (answers[data.method] ?? (() => ({ code: 'Nubo.NotSupport' })))(data.params) }, '*');
    if (data.method !== 'getNuboItem') return answer();
    held.push(answer);
    if (held.length === 2) held.reverse().forEach((a) => a());
  });
</script>
<iframe id="app" src="__APP__/app.html"></iframe>
</body>`;
const APP = '<!doctype html><meta charset="utf-8"><body>mini-app<script src="/nubo.js"></script></body>';

let server;
let browser;
let context;
let hostOrigin;
let appOrigin;

before(async () => {
  const sdk = await readFile(sdkPath, 'utf8');
  server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://x').pathname;
    const pages = { '/host.html': ['text/html', HOST.replaceAll('__APP__', appOrigin)], '/app.html': ['text/html', APP], '/nubo.js': ['text/javascript', sdk] };
    if (!(path in pages)) return response.writeHead(404).end();
    response.writeHead(200, { 'content-type': `${pages[path][0]}; charset=utf-8`, 'cache-control': 'no-store' });
    response.end(pages[path][1]);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  hostOrigin = `http://127.0.0.1:${port}`;
  appOrigin = `http://localhost:${port}`;
  browser = await launchChromium();
  context = await browser.newContext();
  await context.addInitScript({ content: await readFile(bridgePath, 'utf8') });
});

after(async () => {
  await browser?.close();
  await new Promise((done) => server?.close(done));
});

async function openApp() {
  const page = await context.newPage();
  await page.goto(`${hostOrigin}/host.html`);
  let frame;
  while (!(frame = page.frames().find((f) => f.url() === `${appOrigin}/app.html`))) await page.waitForEvent('framenavigated');
  await frame.waitForFunction(() => typeof window.NuboJS === 'object');
  return { page, frame };
}

describe('NuboJS in a mini-app frame', () => {
  it('answers NotInit before init without asking the host, then the init answer and keyed calls by their own keys', async () => {
    const { page, frame } = await openApp();
    assert.deepEqual(await frame.evaluate(() => window.NuboJS.getRoomStatus('r-1')), { code: 'Nubo.NotInit' });
    assert.deepEqual(await frame.evaluate(() => window.NuboJS.startEvent('x')), { code: 'Nubo.NotInit' });
    assert.equal(await frame.evaluate(() => window.NuboJS.getProfile()), null);
    assert.deepEqual(await page.evaluate(() => window.hostSeen), []);

    assert.equal(await frame.evaluate(() => window.NuboJS.init('card')), true);
    assert.deepEqual(await frame.evaluate(() => [window.NuboJS.getProfile().nickName, window.NuboJS.getOpener().roomId, window.NuboJS.getAuthToken(), window.NuboJS.getClientType()]), ['客服', 'r-1', null, 'kova']);
    const items = await frame.evaluate(() => Promise.all([window.NuboJS.getNuboItem('first'), window.NuboJS.getNuboItem('second')]));
    assert.deepEqual(items.map((item) => item.data.id), ['first', 'second']);
    // A keyed call the page's KovaAPI has no member for still resolves.
    assert.equal((await frame.evaluate(() => window.NuboJS.sendCmd('ping'))).code, 'Nubo.RequestFailed');
    await page.close();
  });

  it('resolves false from init when the page has no KovaAPI', async () => {
    const page = await context.newPage();
    await page.goto(`${appOrigin}/nubo.js`);
    await page.setContent('<body></body>');
    const result = await page.evaluate(async (sdk) => {
      delete window.KovaAPI;
      new Function(sdk)();
      return [await window.NuboJS.init('card'), window.NuboJS.getClientType()];
    }, await readFile(sdkPath, 'utf8'));
    assert.deepEqual(result, [false, 'other']);
    await page.close();
  });
});
