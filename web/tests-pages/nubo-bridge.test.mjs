// The mini-app bridge script (KovaAPI) as the shell injects it: at document start, into every
// frame. Pages come from a small loopback server under two origins (127.0.0.1 and localhost), so
// a mini-app frame is cross-origin to its host like in the workspace.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './harness.mjs';

const scriptPath = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'src', 'nubo_bridge', 'nuboLegacyBridgeAdapter.js');

// The host page answers its frames' requests the way the tests tell it to (window.hostAnswer),
// and records every message it receives (window.hostSeen).
const HOST = `<!doctype html><meta charset="utf-8"><body>
<script>
  window.hostSeen = [];
  window.hostAnswer = (request) => ({ code: '0', data: { method: request.method, params: request.params ?? null } });
  window.hostAnswers = true;
  window.addEventListener('message', (event) => {
    const data = event.data;
    if (!data || data.__kovaNuboBridge !== true || data.type !== 'request') return;
    window.hostSeen.push(data);
    if (!window.hostAnswers) return;
    event.source.postMessage({ __kovaNuboBridge: true, type: 'response', callbackId: data.callbackId, response: window.hostAnswer(data) }, '*');
  });
  window.sendToApp = (message) => document.getElementById('app').contentWindow.postMessage({ __kovaNuboBridge: true, ...message }, '*');
</script>
<iframe id="app" src="__APP__/app.html"></iframe>
<iframe id="sibling" src="__APP__/sibling.html"></iframe>
</body>`;
const APP = '<!doctype html><meta charset="utf-8"><body>mini-app</body>';

let server;
let browser;
let context;
let hostOrigin;
let appOrigin;

before(async () => {
  server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://x').pathname;
    const pages = { '/host.html': HOST.replaceAll('__APP__', appOrigin), '/app.html': APP, '/sibling.html': APP, '/top.html': APP };
    if (!(path in pages)) return response.writeHead(404).end();
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' });
    response.end(pages[path]);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  hostOrigin = `http://127.0.0.1:${port}`;
  appOrigin = `http://localhost:${port}`;
  browser = await launchChromium();
  context = await browser.newContext();
  await context.addInitScript({ content: await readFile(scriptPath, 'utf8') });
});

after(async () => {
  await browser?.close();
  await new Promise((done) => server?.close(done));
});

async function openHost() {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${hostOrigin}/host.html`);
  const frame = await waitForFrame(page, `${appOrigin}/app.html`);
  const sibling = await waitForFrame(page, `${appOrigin}/sibling.html`);
  await frame.waitForFunction(() => typeof window.KovaAPI === 'object');
  return { page, frame, sibling, errors };
}

async function waitForFrame(page, url) {
  for (;;) {
    const found = page.frames().find((f) => f.url() === url);
    if (found) return found;
    await page.waitForEvent('framenavigated');
  }
}

describe('KovaAPI in a mini-app frame', () => {
  it('has its 27 members and talks to the parent window', async () => {
    const { page, frame, errors } = await openHost();
    const members = await frame.evaluate(() => Object.keys(window.KovaAPI).sort());
    assert.equal(members.length, 27);
    assert.deepEqual(
      members,
      [
        'changeNuboTilte', 'changeNuboTitle', 'closeNubo', 'destroy', 'getAvatar', 'getCurrentPosition', 'getNuboItem',
        'getRoomStatus', 'getUser', 'getUserRooms', 'init', 'listen', 'listenonce', 'openContactChat', 'openDevTools',
        'openRoom', 'openUserRoom', 'openWindow', 'removeAllListen', 'request', 'scanCode', 'selectMessage',
        'sendMessage', 'sendNumber', 'sendState', 'shareMessage', 'shareTargetPicker',
      ],
    );
    const answer = await frame.evaluate(() => window.KovaAPI.changeNuboTitle('Orders'));
    assert.deepEqual(answer, { code: '0', data: { method: 'changeNuboTitle', params: { title: 'Orders' } } });
    // Two requests in the same moment get different callback ids.
    await frame.evaluate(() => Promise.all([window.KovaAPI.request('a', 1), window.KovaAPI.request('a', 2)]));
    const ids = await page.evaluate(() => window.hostSeen.slice(-2).map((m) => m.callbackId));
    assert.notEqual(ids[0], ids[1]);
    assert.match(ids[0], /^a-\d+-\d+$/);
    const closeSent = await page.evaluate(() => window.hostSeen.find((m) => m.method === 'closeNubo'));
    assert.equal(closeSent, undefined);
    await frame.evaluate(() => window.KovaAPI.closeNubo());
    const close = await page.evaluate(() => window.hostSeen.at(-1));
    assert.equal(close.method, 'closeNubo');
    assert.equal('params' in close, false);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('ignores an answer forged by a sibling frame, and answers for other ids', async () => {
    const { page, frame, sibling } = await openHost();
    await page.evaluate(() => {
      window.hostAnswers = false;
    });
    await frame.evaluate(() => {
      window.settled = [];
      window.KovaAPI.request('getUser', { openId: 'u-1' }, 'cb-1').then((r) => window.settled.push(r));
    });
    await page.waitForFunction(() => window.hostSeen.some((m) => m.callbackId === 'cb-1'));
    // The sibling can reach the mini-app's window and posts a well-formed answer: it is not the parent.
    await sibling.evaluate(() =>
      window.parent.frames[0].postMessage({ __kovaNuboBridge: true, type: 'response', callbackId: 'cb-1', response: { code: 'forged' } }, '*'),
    );
    // An answer from the parent for an id that is not pending changes nothing either.
    await page.evaluate(() => window.sendToApp({ type: 'response', callbackId: 'cb-unknown', response: { code: 'stray' } }));
    await page.evaluate(() => window.sendToApp({ type: 'response', callbackId: 'cb-1', response: { code: '0', from: 'host' } }));
    await frame.waitForFunction(() => window.settled.length === 1);
    assert.deepEqual(await frame.evaluate(() => window.settled), [{ code: '0', from: 'host' }]);
    await page.close();
  });

  it('emits event members as local events and builds their parameters', async () => {
    const { page, frame } = await openHost();
    const got = await frame.evaluate(
      () =>
        new Promise((resolve) => {
          window.KovaAPI.listenonce('getAvataru-1', (_nothing, payload) => resolve(payload));
          window.KovaAPI.getAvatar('u-1');
        }),
    );
    assert.deepEqual(got, { code: '0', data: { method: 'getAvatar', params: { openId: 'u-1', scopeId: '' } } });
    await frame.evaluate(() => window.KovaAPI.openContactChat('sn-9', '  '));
    await frame.evaluate(() => window.KovaAPI.openContactChat('sn-9', 'u-2'));
    const sent = await page.evaluate(() => window.hostSeen.slice(-2).map((m) => [m.method, m.params]));
    assert.deepEqual(sent, [
      ['openBossContactChat', { openId: 'sn-9' }],
      ['openContactChat', { serviceNumberId: 'sn-9', openId: 'u-2' }],
    ]);
    const scanned = await frame.evaluate(
      () =>
        new Promise((resolve) => {
          window.KovaAPI.listen('scanCodecb-7', (_nothing, payload) => resolve(payload));
          window.KovaAPI.scanCode('cb-7');
        }),
    );
    assert.equal(scanned.data.method, 'scanCode');
    assert.equal(await page.evaluate(() => window.hostSeen.at(-1).callbackId), 'cb-7');
    await page.close();
  });

  it('runs every handler even when one throws, and a once-handler once', async () => {
    const { page, frame } = await openHost();
    await frame.evaluate(() => {
      window.calls = [];
      window.KovaAPI.listen('ping', () => {
        window.calls.push('first');
        throw new Error('handler failed');
      });
      window.KovaAPI.listenonce('ping', (_nothing, payload) => window.calls.push(`once:${payload}`));
      window.KovaAPI.listen('ping', (_nothing, payload) => window.calls.push(`last:${payload}`));
    });
    await page.evaluate(() => {
      window.sendToApp({ type: 'event', eventName: 'ping', payload: 1 });
      window.sendToApp({ type: 'event', eventName: 'ping', payload: 2 });
    });
    await frame.waitForFunction(() => window.calls.length === 5);
    assert.deepEqual(await frame.evaluate(() => window.calls), ['first', 'once:1', 'last:1', 'first', 'last:2']);
    await page.close();
  });

  it('refuses a duplicate callback id, and destroy rejects what is pending', async () => {
    const { page, frame } = await openHost();
    await page.evaluate(() => {
      window.hostAnswers = false;
    });
    const outcome = await frame.evaluate(async () => {
      const first = window.KovaAPI.request('openRoom', { roomId: 'r' }, 'same').then(
        () => 'resolved',
        (e) => e.message,
      );
      const duplicate = await window.KovaAPI.request('openRoom', { roomId: 'r' }, 'same').then(
        () => 'resolved',
        (e) => e.message,
      );
      const member = window.KovaAPI.sendMessage('hi', 'text');
      window.KovaAPI.destroy();
      return { duplicate, first: await first, member: await member };
    });
    assert.equal(outcome.duplicate, 'duplicate callbackId same');
    assert.equal(outcome.first, 'Nubo.BridgeDestroyed');
    // sendMessage was still waiting when destroy came: a promise member turns that into its failure result.
    assert.deepEqual(outcome.member, { code: 'Nubo.RequestFailed', msg: 'Nubo.BridgeDestroyed' });
    await page.close();
  });

  it('rejects pending requests and drops handlers on the host\'s destroy message', async () => {
    const { page, frame } = await openHost();
    await page.evaluate(() => {
      window.hostAnswers = false;
    });
    await frame.evaluate(() => {
      window.results = [];
      window.KovaAPI.listen('later', () => window.results.push('handler ran'));
      window.KovaAPI.request('getUser', {}, 'x-1').then(
        () => window.results.push('resolved'),
        (e) => window.results.push(e.message),
      );
      window.KovaAPI.sendState('busy').then((r) => window.results.push(r));
    });
    await page.waitForFunction(() => window.hostSeen.length === 2);
    await page.evaluate(() => {
      window.sendToApp({ type: 'destroy' });
      window.sendToApp({ type: 'event', eventName: 'later', payload: null });
    });
    await frame.waitForFunction(() => window.results.length === 2);
    assert.deepEqual(await frame.evaluate(() => window.results), [
      'Nubo.BridgeDestroyed',
      { code: 'Nubo.RequestFailed', msg: 'Nubo.BridgeDestroyed' },
    ]);
    await page.close();
  });

  it('is fresh after a reload', async () => {
    const { page, frame } = await openHost();
    await frame.evaluate(() => {
      window.KovaAPI.marker = 'old';
    });
    await frame.evaluate(() => location.reload());
    const reloaded = await waitForFrame(page, `${appOrigin}/app.html`);
    await reloaded.waitForFunction(() => typeof window.KovaAPI === 'object' && document.readyState === 'complete');
    assert.equal(await reloaded.evaluate(() => window.KovaAPI.marker), undefined);
    await page.close();
  });
});

describe('KovaAPI in a top-level page', () => {
  it('outside the shell answers unavailable, also for init', async () => {
    const page = await context.newPage();
    await page.goto(`${appOrigin}/top.html`);
    const outcome = await page.evaluate(
      () =>
        new Promise((resolve) => {
          window.KovaAPI.listen('initLApp', (_nothing, payload) => resolve(payload));
          window.KovaAPI.init({ appId: 'a' });
        }),
    );
    assert.deepEqual(outcome, { code: 'Nubo.BridgeUnavailable', msg: 'native bridge unavailable' });
    await page.close();
  });

  it('keeps a KovaAPI the page defined before the script ran', async () => {
    const page = await browser.newPage();
    await page.addInitScript(() => {
      window.KovaAPI = { own: true };
    });
    await page.addInitScript({ content: await readFile(scriptPath, 'utf8') });
    await page.goto(`${appOrigin}/top.html`);
    assert.deepEqual(await page.evaluate(() => window.KovaAPI), { own: true });
    await page.close();
  });

  it('in the shell sends requests as events to the main window', async () => {
    const page = await context.newPage();
    // A stand-in of the shell's page interface: records calls, delivers events to its handlers.
    await page.addInitScript(() => {
      const handlers = new Map();
      window.shellCalls = [];
      window.shellRefuses = {};
      window.__KOVA_INTERNALS__ = {
        label: 'nubo-child',
        invoke(command, args) {
          window.shellCalls.push([command, args]);
          if (window.shellRefuses[command]) return Promise.reject(window.shellRefuses[command]);
          return Promise.resolve(null);
        },
        addHandler(event, handler) {
          const id = handlers.size + 1;
          handlers.set(id, { event, handler });
          return id;
        },
        removeHandler(_event, id) {
          handlers.delete(id);
        },
      };
      window.deliver = (event, payload) => {
        for (const entry of handlers.values()) if (entry.event === event) entry.handler({ event, id: 0, payload });
      };
    });
    await page.goto(`${appOrigin}/top.html`);
    await page.evaluate(() => {
      window.answer = window.KovaAPI.request('getRoomStatus', { roomId: 'r-1' });
    });
    await page.waitForFunction(() => window.shellCalls.length === 2);
    const calls = await page.evaluate(() => window.shellCalls);
    assert.deepEqual(calls[0], ['plugin:event|listen', { event: 'nubo-bridge-response', handler: 1 }]);
    assert.equal(calls[1][0], 'plugin:event|emit_to');
    assert.equal(calls[1][1].target, 'main');
    assert.equal(calls[1][1].event, 'nubo-bridge-request');
    const request = calls[1][1].payload;
    assert.deepEqual({ ...request, callbackId: undefined }, {
      __kovaNuboBridge: true,
      type: 'request',
      callbackId: undefined,
      method: 'getRoomStatus',
      params: { roomId: 'r-1' },
    });
    await page.evaluate((id) => {
      window.deliver('nubo-bridge-response', { __kovaNuboBridge: true, type: 'response', callbackId: id, response: { code: '0' } });
    }, request.callbackId);
    assert.deepEqual(await page.evaluate(() => window.answer), { code: '0' });

    // A send the shell refuses fails the request; members make their failure result of it, and
    // openDevTools answers that it is not supported.
    await page.evaluate(() => {
      window.shellRefuses['plugin:event|emit_to'] = 'Command plugin:event|emit_to not allowed by ACL';
    });
    assert.deepEqual(await page.evaluate(() => window.KovaAPI.selectMessage('m')), {
      code: 'Nubo.RequestFailed',
      msg: 'Command plugin:event|emit_to not allowed by ACL',
    });
    assert.deepEqual(await page.evaluate(() => window.KovaAPI.openDevTools()), { code: 'Nubo.NotSupport' });
    const init = await page.evaluate(
      () =>
        new Promise((resolve) => {
          window.KovaAPI.listen('initLApp', (_nothing, payload) => resolve(payload));
          window.KovaAPI.init({});
        }),
    );
    assert.deepEqual(init, { code: 'Nubo.InitFailed', msg: 'Command plugin:event|emit_to not allowed by ACL' });
    await page.close();
  });

  it('answers unavailable when the shell refuses to listen, and tries again on the next request', async () => {
    const page = await context.newPage();
    await page.addInitScript(() => {
      window.listenCalls = 0;
      window.__KOVA_INTERNALS__ = {
        invoke(command) {
          if (command === 'plugin:event|listen') {
            window.listenCalls += 1;
            return Promise.reject('refused');
          }
          return Promise.resolve(null);
        },
        addHandler: () => 1,
        removeHandler() {},
      };
    });
    await page.goto(`${appOrigin}/top.html`);
    const first = await page.evaluate(() => window.KovaAPI.request('getUser', {}));
    const second = await page.evaluate(() => window.KovaAPI.request('getUser', {}));
    assert.deepEqual(first, { code: 'Nubo.BridgeUnavailable', msg: 'native bridge unavailable' });
    assert.deepEqual(second, first);
    assert.equal(await page.evaluate(() => window.listenCalls), 2);
    await page.close();
  });
});
