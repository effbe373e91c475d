// The command channel as the pages use it: round trips, answers of refused calls, the invoke
// key, foreign frames, events to one window, and navigation away from the application.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { BACKEND_PORT } from './lib/dev_backend.mjs';
import { recordingOpener } from './lib/opener.mjs';
import { startShell, waitFor } from './lib/shell.mjs';

// A loopback page server standing in for a remote site.
function startSite() {
  return new Promise((resolve) => {
    const server = createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<!doctype html><title>remote</title><p>remote frame</p>');
    });
    // The one foreign origin the content-security policy lets the page frame is the configured
    // backend's: the site stands in on that address (no backend runs during these tests).
    server.listen(BACKEND_PORT, '127.0.0.1', () => resolve(server));
  });
}

describe('command channel', () => {
  let shell;
  let site;
  let siteUrl;
  let opened;
  before(async () => {
    site = await startSite();
    siteUrl = `http://127.0.0.1:${site.address().port}`;
    // xdg-open stands in for the system browser: it records its arguments.
    opened = recordingOpener();
    shell = await startShell({ env: opened.env });
    await shell.useWindow('main');
  });
  after(async () => {
    await shell?.stop();
    site?.close();
  });

  const roundTrips = [
    ['plugin:app|version', {}, { value: '1.0.4' }],
    ['plugin:app|name', {}, { value: 'KovaDesktop' }],
    ['plugin:window|title', {}, { value: 'KovaDesktop' }],
    ['plugin:window|inner_size', {}, { value: { width: 1280, height: 800 } }],
    ['db_Query', {}, { rejected: 'Command db_Query not found' }],
    ['db_query ', {}, { rejected: 'Command db_query  not found' }],
    ['db_query', { sql: 'select 1' }, { rejected: 'invalid args `params` for command `db_query`: command db_query missing required key params' }],
    ['plugin:window|set_size', {}, { rejected: 'Command plugin:window|set_size not allowed by ACL' }],
    ['plugin:tray|new', {}, { rejected: 'Command plugin:tray|new not allowed by ACL' }],
    ['plugin:menu|new', {}, { rejected: 'missing or invalid `items`' }],
  ];
  for (const [command, args, want] of roundTrips) {
    it(`answers ${JSON.stringify(command)} ${JSON.stringify(args)}`, async () => {
      assert.deepEqual(await shell.invoke(command, args), want);
    });
  }

  it('reads a body up to the length the page states, and to its end when the statement is no length', async () => {
    // The page's own bridge states the length; here the call is made by hand with its key.
    const body = JSON.stringify({ sql: 'SELECT ? AS v', params: ['客服 😀 é'] });
    const bytes = new TextEncoder().encode(body).length;
    const cases = [
      ['the exact length', String(bytes), { status: 200, text: '{"v":"客服 😀 é"}' }],
      ['more than was sent', String(bytes + 1000), { status: 200, text: '{"v":"客服 😀 é"}' }],
      ['not a number', '12abc', { status: 200, text: '{"v":"客服 😀 é"}' }],
      ['a negative number', '-1', { status: 200, text: '{"v":"客服 😀 é"}' }],
      ['less than was sent', String(bytes - 3), { status: 400, text: /^invalid args/ }],
    ];
    const answers = await shell.evaluate(
      `const original = window.fetch;
       let key = null;
       window.fetch = (url, init) => { key = init.headers['Kova-Invoke-Key']; return original(url, init); };
       try { await window.__KOVA_INTERNALS__.invoke('plugin:app|version'); } finally { window.fetch = original; }
       const answers = [];
       for (const stated of args[1]) {
         const response = await fetch('kova://localhost/__kova_ipc__/db_query_one', {
           method: 'POST', headers: { 'Kova-Invoke-Key': key, 'Kova-Body-Length': stated }, body: args[0] });
         answers.push({ status: response.status, text: await response.text() });
       }
       return answers;`,
      [body, cases.map(([, stated]) => stated)],
    );
    cases.forEach(([what, , want], i) => {
      const got = answers.value[i];
      assert.equal(got.status, want.status, what);
      if (want.text instanceof RegExp) assert.match(got.text, want.text, what);
      else assert.equal(got.text, want.text, what);
    });
  });

  it('serves the pages under the content-security policy', async () => {
    const got = await shell.evaluate(`
      try { eval('1'); return 'eval ran'; } catch (error) { return error.name; }`);
    assert.deepEqual(got, { value: 'EvalError' });
  });

  it('answers through the script-message fallback too', async () => {
    const got = await shell.evaluate(
      "return window.__KOVA_INTERNALS__.invoke('plugin:app|version', {}, { channel: 'message' });",
    );
    assert.deepEqual(got, { value: '1.0.4' });
  });

  it('refuses a call with a wrong invoke key at once, without an answer, and says so on standard error', async () => {
    const state = await shell.evaluate(`
      const scheme = await fetch('kova://localhost/__kova_ipc__/plugin%3Aapp%7Cname', {
        method: 'POST', headers: { 'Content-Type': 'application/json', 'Kova-Invoke-Key': 'not-the-key' }, body: '{}',
      }).then((response) => 'answered ' + response.status, (error) => 'failed ' + error.name);
      return { scheme, message: typeof window.webkit?.messageHandlers?.kovaIpc };
    `);
    // The page's own world has no message handler either: only the bridge's relay reaches it.
    assert.deepEqual(state, { value: { scheme: 'failed TypeError', message: 'undefined' } });
    await shell.waitForOutput(/dropped a call of plugin:app\|name with a wrong invoke key/);
    assert.deepEqual(await shell.invoke('plugin:app|name'), { value: 'KovaDesktop' });
  });

  it('gives a frame from another origin no way to call a command', async () => {
    await shell.evaluate(`
      window.__fromFrame = [];
      await window.__KOVA_INTERNALS__.invoke('plugin:event|listen', { event: 'from-frame', handler: window.__KOVA_INTERNALS__.addHandler('from-frame', (e) => window.__fromFrame.push(e.payload)) });
      const frame = document.createElement('iframe');
      frame.src = args[0] + '/frame.html';
      await new Promise((resolve) => { frame.onload = resolve; document.body.appendChild(frame); });
    `, [siteUrl]);
    await shell.session.switchToFrame(0);
    // The frame has no bridge and no key; a call it makes up is dropped like any wrong key.
    const inFrame = await shell.evaluate(`
      window.__call = 'pending';
      fetch('kova://localhost/__kova_ipc__/plugin%3Aevent%7Cemit', {
        method: 'POST', headers: { 'Content-Type': 'text/plain', 'Kova-Invoke-Key': 'guessed' },
        body: JSON.stringify({ event: 'from-frame', payload: 1 }),
      }).then(() => (window.__call = 'answered'), () => (window.__call = 'failed'));
      return typeof window.__KOVA_INTERNALS__;
    `);
    await shell.waitForOutput(/dropped a call of plugin:event\|emit with a wrong invoke key/);
    await waitFor(async () => (await shell.evaluate('return window.__call;')).value !== 'pending', 'the refusal');
    assert.equal((await shell.evaluate('return window.__call;')).value, 'failed');
    await shell.session.switchToFrame(null);
    assert.equal(inFrame.value, 'undefined');
    // A round trip to the top frame's own listener shows events flow, and none came from the frame.
    await shell.invoke('plugin:event|emit_to', { target: 'main', event: 'from-frame', payload: 'marker' });
    await waitFor(async () => (await shell.evaluate('return window.__fromFrame;')).value.includes('marker'), 'the marker event');
    assert.deepEqual((await shell.evaluate('return window.__fromFrame;')).value, ['marker']);
  });

  it('sends an event to the widget only', async () => {
    const listenScript = `
      window.__seen = [];
      const bridge = window.__KOVA_INTERNALS__;
      for (const name of ['e2e-ping', 'e2e-marker']) {
        const id = bridge.addHandler(name, (e) => window.__seen.push(e.event + ':' + JSON.stringify(e.payload)));
        await bridge.invoke('plugin:event|listen', { event: name, handler: id });
      }`;
    await shell.useWindow('widget');
    await shell.evaluate(listenScript);
    await shell.useWindow('main');
    await shell.evaluate(listenScript);
    await shell.invoke('plugin:event|emit_to', { target: 'widget', event: 'e2e-ping', payload: { n: 1 } });
    await shell.invoke('plugin:event|emit_to', { target: 'main', event: 'e2e-marker', payload: 2 });
    await waitFor(async () => (await shell.evaluate('return window.__seen;')).value.length > 0, 'the marker in main');
    assert.deepEqual((await shell.evaluate('return window.__seen;')).value, ['e2e-marker:2']);
    await shell.useWindow('widget');
    await waitFor(async () => (await shell.evaluate('return window.__seen;')).value.length > 0, 'the ping in widget');
    assert.deepEqual((await shell.evaluate('return window.__seen;')).value, ['e2e-ping:{"n":1}']);
    await shell.useWindow('main');
  });

  // Each case makes an element #leave in the page; a real click on it (a user gesture) leaves.
  const link = (target, onclick = '') => `
    const a = document.createElement('a');
    a.id = 'leave'; a.textContent = 'leave'; a.href = args[0] + '${target}';
    a.style = 'position: fixed; left: 10px; top: 10px; z-index: 9; font-size: 40px';
    ${target === '/blank' ? "a.target = '_blank';" : ''}
    ${onclick ? `a.onclick = (e) => { e.preventDefault(); ${onclick} };` : ''}
    document.getElementById('leave')?.remove();
    document.body.appendChild(a);`;
  const leaving = [
    ['a top-level navigation', link('/away'), '/away'],
    ['a link to a new window', link('/blank'), '/blank'],
    ['a window it opens', link('/unused', "window.open(args[0] + '/new-window');"), '/new-window'],
  ];
  for (const [what, script, path] of leaving) {
    it(`keeps the main window on the application and hands ${what} to the browser`, async () => {
      await shell.evaluate(`${script} return true;`, [siteUrl]);
      await shell.session.click('#leave');
      await waitFor(() => opened.lines().some((line) => line.includes(path)), 'xdg-open');
      assert.ok(opened.lines().includes(`${siteUrl}${path}`));
      const where = await shell.evaluate('return location.origin + location.pathname;');
      assert.equal(where.value, 'kova://localhost/index.html');
    });
  }
});
