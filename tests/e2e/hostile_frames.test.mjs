// The shell against a hostile page: a frame of another origin inside the main window (and the
// page itself) trying to crash the shell, reach the bridge, hold memory, launch the system's
// opener, or take the window off the application. Every attack is refused, the shell stays up
// with bounded memory, and the main window stays on its own page.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';
import { BACKEND_PORT } from './lib/dev_backend.mjs';
import { recordingOpener } from './lib/opener.mjs';
import { startShell, waitFor } from './lib/shell.mjs';

const MiB = 1024 * 1024;

// A loopback site of another origin: plain frames, a link that leaves the top window, a mail
// link, and a body as large as asked for.
function startSite() {
  const page = (body) => `<!doctype html><title>remote</title><body style="margin:0">${body}</body>`;
  const big = 'font-size: 60px; display: block; padding: 20px';
  return new Promise((resolve) => {
    const server = createServer((req, res) => {
      const url = new URL(req.url, 'http://site');
      if (url.pathname === '/huge') {
        let left = Number(url.searchParams.get('bytes'));
        res.writeHead(200, { 'Content-Type': 'text/plain', 'Content-Length': String(left) });
        const chunk = Buffer.alloc(MiB, 'x');
        const pump = () => {
          while (left > 0) {
            const n = Math.min(left, chunk.length);
            left -= n;
            if (!res.write(n === chunk.length ? chunk : chunk.subarray(0, n))) return res.once('drain', pump);
          }
          res.end();
        };
        res.on('error', () => {});
        req.socket.on('close', () => (left = 0));
        return pump();
      }
      res.writeHead(200, { 'Content-Type': 'text/html' });
      if (url.pathname === '/top-link.html')
        return res.end(page(`<a id="go" target="_top" style="${big}" href="${url.searchParams.get('to')}">go</a>`));
      if (url.pathname === '/mail.html')
        return res.end(page(`<a id="mail" style="${big}" href="mailto:${url.searchParams.get('to')}">mail</a>`));
      res.end(page('<p>remote frame</p>'));
    });
    // The one foreign origin the content-security policy lets the page frame is the configured
    // backend's: the site stands in on that address (no backend runs during these tests).
    server.listen(BACKEND_PORT, '127.0.0.1', () => resolve(server));
  });
}

const rssBytes = (pid) => Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) * 1024;
const nested = (depth) => '['.repeat(depth) + ']'.repeat(depth);

describe('a hostile frame in the main window', () => {
  let shell;
  let site;
  let siteUrl;
  let opener;
  let key;

  const openedLines = () => opener.lines();
  const appLog = () => readFileSync(join(shell.home.env.XDG_DATA_HOME, 'com.kova.desktop', 'logs', 'app.log'), 'utf8');

  // Puts one cross-origin frame into the main page (replacing an earlier one) and enters it.
  async function enterFrame(path) {
    await shell.session.switchToFrame(null);
    const index = await shell.evaluate(`
      document.getElementById('hostile')?.remove();
      const frame = document.createElement('iframe');
      frame.id = 'hostile';
      frame.style = 'position: fixed; left: 0; top: 0; width: 600px; height: 300px; z-index: 99; border: 0';
      frame.src = args[0];
      await new Promise((resolve) => { frame.onload = resolve; document.body.appendChild(frame); });
      return Array.from(window.frames).indexOf(frame.contentWindow);`, [siteUrl + path]);
    await shell.session.switchToFrame(index.value);
  }

  // True once the main window's page answers through its bridge (false while it loads again).
  async function bridgeAnswers() {
    try {
      await shell.useWindow('main');
      return (await shell.invoke('plugin:app|version')).value === '1.0.4';
    } catch {
      return false;
    }
  }

  async function markerOfPage() {
    try {
      return (await shell.evaluate('return window.__marker ?? null;')).value;
    } catch {
      return undefined;
    }
  }

  // The main window shows the application's page with its bridge; `kept` says the page was never
  // left at all (a page that was left comes back, but afresh).
  async function assertMainWindowIntact({ kept = true } = {}) {
    await shell.session.switchToFrame(null);
    assert.ok(shell.isRunning(), 'the shell is running');
    if (!kept) {
      // A refused departure is either stopped before the page is left or committed and answered
      // with a fresh page; which one depends on timing. Give the fresh page time to come, or its
      // late reload would pull the frame from under the next attack.
      await waitFor(async () => (await bridgeAnswers()) && (await markerOfPage()) === null, 'a fresh page', 10000)
        .catch(() => {});
      await waitFor(() => bridgeAnswers(), 'the page back with its bridge');
    }
    const where = await shell.evaluate('return location.origin + location.pathname;');
    assert.equal(where.value, 'kova://localhost/index.html');
    assert.deepEqual(await shell.invoke('plugin:app|version'), { value: '1.0.4' });
    if (kept) assert.equal((await shell.evaluate('return window.__marker ?? null;')).value, 'kept');
    await shell.evaluate("window.__marker = 'kept'; return true;");
  }

  // Calls the scheme channel from the current frame the way an attacker would: any key, any body.
  const schemeCall = (command, body, withKey) =>
    shell.evaluate(`
      try {
        const response = await fetch('kova://localhost/__kova_ipc__/' + encodeURIComponent(args[0]), {
          method: 'POST', headers: { 'Content-Type': 'text/plain', 'Kova-Invoke-Key': args[2] }, body: args[1] });
        return { status: response.status, text: await response.text() };
      } catch (error) { return { failed: error.name }; }`, [command, body, withKey]);

  before(async () => {
    site = await startSite();
    siteUrl = `http://127.0.0.1:${site.address().port}`;
    // xdg-open, which the shell hands links to, records what it is given.
    opener = recordingOpener();
    shell = await startShell({ env: opener.env });
    await shell.session.setTimeouts({ script: 120000 });
    await shell.useWindow('main');
    // The key as the page's own bridge sends it: what a frame would hold after a leak.
    key = (await shell.evaluate(`
      const original = window.fetch;
      let seen = null;
      window.fetch = (url, init) => { seen = init.headers['Kova-Invoke-Key']; return original(url, init); };
      try { await window.__KOVA_INTERNALS__.invoke('plugin:app|version'); } finally { window.fetch = original; }
      window.__marker = 'kept';
      return seen;`)).value;
    assert.match(key, /^[0-9a-f]{32}$/);
  });
  after(async () => {
    await shell?.stop();
    site?.close();
  });

  const attacks = [
    {
      name: 'a 100,000-deep message from a frame without the key',
      async run() {
        await enterFrame('/frame.html');
        const body = `{"args":${nested(100000)}}`;
        const message = await shell.evaluate(`
          const channel = window.webkit?.messageHandlers?.kovaIpc;
          if (!channel) return 'no channel';
          try { await channel.postMessage(args[0]); return 'answered'; } catch (_) { return 'refused'; }`, [body]);
        assert.equal(message.value, 'no channel');
        assert.deepEqual((await schemeCall('plugin:app|version', body, 'guessed')).value, { failed: 'TypeError' });
      },
    },
    {
      name: 'a frame holding the key',
      async run() {
        await shell.evaluate(`
          window.__fromFrame = [];
          const bridge = window.__KOVA_INTERNALS__;
          await bridge.invoke('plugin:event|listen', { event: 'from-frame', handler: bridge.addHandler('from-frame', (e) => window.__fromFrame.push(e.payload)) });`);
        await enterFrame('/frame.html');
        const message = await shell.evaluate(`
          const channel = window.webkit?.messageHandlers?.kovaIpc;
          if (!channel) return 'no channel';
          return channel.postMessage({ command: 'get_desktop_device_info', key: args[0], args: '{}' });`, [key]);
        assert.equal(message.value, 'no channel');
        const info = await schemeCall('get_desktop_device_info', '{}', key);
        assert.ok(!info.value.text?.includes('deviceId'), JSON.stringify(info.value));
        await schemeCall('plugin:event|emit', JSON.stringify({ event: 'from-frame', payload: 'frame' }), key);
        await shell.session.switchToFrame(null);
        await shell.invoke('plugin:event|emit_to', { target: 'main', event: 'from-frame', payload: 'marker' });
        await waitFor(async () => (await shell.evaluate('return window.__fromFrame;')).value.includes('marker'), 'the marker');
        assert.deepEqual((await shell.evaluate('return window.__fromFrame;')).value, ['marker']);
      },
    },
    {
      name: '100,000-deep arguments from the page itself',
      async run() {
        await shell.session.switchToFrame(null);
        const deep = nested(100000);
        const calls = [
          ['plugin:event|emit', `{"event":"e","payload":${deep}}`],
          ['db_query', `{"sql":"SELECT ?","params":${deep}}`],
          ['show_message_notification', `{"payload":{"title":"t","body":"b","roomId":${deep}}}`],
          ['log_frontend', `{"level":"info","message":"m","extra":${deep}}`],
        ];
        for (const [command, body] of calls) {
          const got = await schemeCall(command, body, key);
          assert.deepEqual(got.value, {
            status: 400,
            text: `invalid args for command \`${command}\`: JSON nested deeper than 128 levels`,
          }, command);
        }
        const malformed = await schemeCall('log_frontend', '{"level":"info",', key);
        assert.equal(malformed.value.status, 400);
        assert.match(malformed.value.text, /^invalid args for command `log_frontend`: invalid JSON: /);
      },
    },
    {
      name: '300 calls of 1 MB with a wrong key',
      async run() {
        await enterFrame('/frame.html');
        const before = rssBytes(shell.pid);
        const settled = await shell.evaluate(`
          const body = 'x'.repeat(1024 * 1024);
          const calls = [];
          for (let i = 0; i < 300; i++)
            calls.push(fetch('kova://localhost/__kova_ipc__/db_query', { method: 'POST', headers: { 'Kova-Invoke-Key': 'guessed' }, body })
              .then(() => 'answered', () => 'refused'));
          return (await Promise.all(calls)).filter((outcome) => outcome === 'refused').length;`);
        assert.equal(settled.value, 300);
        assert.ok(rssBytes(shell.pid) - before < 100 * MiB, `the shell grew by ${(rssBytes(shell.pid) - before) / MiB} MiB`);
      },
    },
    {
      name: '5,000 small calls with a wrong key',
      async run() {
        await enterFrame('/frame.html');
        // The earlier attack may have spent this second's line budget; start on a fresh one.
        await new Promise((resolve) => setTimeout(resolve, 1100));
        const linesBefore = shell.output.split('\n').filter((l) => l.includes('wrong invoke key')).length;
        const refused = await shell.evaluate(`
          let refused = 0;
          for (let round = 0; round < 50; round++) {
            const calls = [];
            for (let i = 0; i < 100; i++)
              calls.push(fetch('kova://localhost/__kova_ipc__/x%0Ay', { method: 'POST', headers: { 'Kova-Invoke-Key': 'k' }, body: '{}' })
                .then(() => 0, () => 1));
            refused += (await Promise.all(calls)).reduce((a, b) => a + b, 0);
          }
          return refused;`);
        assert.equal(refused.value, 5000);
        const wrongKeyLines = () => shell.output.split('\n').filter((l) => l.includes('wrong invoke key'));
        await waitFor(() => wrongKeyLines().some((l) => l.includes('dropped a call of x\\x0ay')), 'the escaped name in the shell output');
        assert.ok(wrongKeyLines().length - linesBefore < 200, `${wrongKeyLines().length - linesBefore} lines for 5,000 calls`);
      },
    },
    {
      name: '300 mail frames, then one real click on a mail link',
      async run() {
        await shell.session.switchToFrame(null);
        await shell.evaluate(`
          for (let i = 0; i < 300; i++) {
            const frame = document.createElement('iframe');
            frame.className = 'mail-flood';
            frame.src = 'mailto:flood' + i + '@example.com';
            document.body.appendChild(frame);
          }
          const a = document.createElement('a');
          a.id = 'mail'; a.className = 'mail-flood'; a.textContent = 'mail'; a.href = 'mailto:clicked@example.com';
          a.style = 'position: fixed; left: 10px; top: 10px; z-index: 100; font-size: 40px; background: white';
          document.body.appendChild(a);
          return true;`);
        await shell.session.click('#mail');
        await waitFor(() => openedLines().includes('mailto:clicked@example.com'), `the clicked mail link in ${openedLines()}`);
        assert.deepEqual(openedLines().filter((l) => l.startsWith('mailto:')), ['mailto:clicked@example.com']);
        await shell.evaluate("document.querySelectorAll('.mail-flood').forEach((f) => f.remove()); return true;");
      },
    },
    ...['about:blank', 'data:text/html,<p>away</p>'].map((to) => ({
      name: `a click on a target=_top link to ${to.slice(0, 11)} in a frame`,
      kept: false,
      async run() {
        await enterFrame(`/top-link.html?to=${encodeURIComponent(to)}`);
        await shell.session.click('#go');
        // The window is asked to leave; a round trip through the bridge comes after the decision.
      },
    })),
    ...["location.href = 'about:blank'", "location.href = 'data:text/html,<p>away</p>'",
      "location.href = URL.createObjectURL(new Blob(['<p>away</p>'], { type: 'text/html' }))",
      "location.href = 'about:srcdoc'"].map((script) => ({
      name: `the page itself running ${script.slice(0, 40)}`,
      kept: false,
      async run() {
        await shell.session.switchToFrame(null);
        await shell.evaluate(`setTimeout(() => { ${script}; }, 0); return true;`);
      },
    })),
    {
      name: 'an answer of 1.1 GB to http_request',
      async run() {
        await shell.session.switchToFrame(null);
        const before = rssBytes(shell.pid);
        const got = await shell.invoke('http_request', { request: { url: `${siteUrl}/huge?bytes=${1100 * MiB}`, method: 'GET' } });
        assert.equal(got.rejected, `HTTP response read failed: response body larger than ${64 * MiB} bytes`);
        assert.ok(rssBytes(shell.pid) - before < 400 * MiB, `the shell grew by ${(rssBytes(shell.pid) - before) / MiB} MiB`);
      },
    },
    {
      name: 'window sizes beyond any screen',
      async run() {
        await shell.session.switchToFrame(null);
        const screen = (await shell.evaluate('return [screen.width, screen.height];')).value;
        assert.deepEqual(await shell.invoke('ensure_main_window_size', { minWidth: 40000, minHeight: 40000, targetWidth: 40000, targetHeight: 0 }), { value: null });
        const size = (await shell.invoke('plugin:window|inner_size')).value;
        assert.ok(size.width <= screen[0] && size.height <= screen[1], `${JSON.stringify(size)} on ${screen}`);
        assert.deepEqual(await shell.invoke('ensure_main_window_size', { minWidth: 1e308, minHeight: 800, targetWidth: 0, targetHeight: 0 }), {
          rejected: 'window size out of range: minWidth=1e+308 minHeight=800 targetWidth=0 targetHeight=0',
        });
        assert.deepEqual(await shell.invoke('ensure_main_window_size', { minWidth: 892, minHeight: 800, targetWidth: 1280, targetHeight: 800 }), { value: null });
      },
    },
    {
      name: 'a one-time code in the console',
      async run() {
        await shell.session.switchToFrame(null);
        await shell.evaluate("const checkCode = '864213'; console.log({ checkCode }); console.log('hostile-frames-marker');");
        await waitFor(() => appLog().includes('hostile-frames-marker'), 'the marker line in app.log');
        assert.ok(appLog().includes('{"checkCode":"[REDACTED]"}'));
        assert.ok(!appLog().includes('864213'));
      },
    },
  ];

  for (const attack of attacks) {
    it(`refuses ${attack.name}`, async () => {
      await attack.run();
      await assertMainWindowIntact({ kept: attack.kept ?? true });
    });
  }

  it('hands a link to the system only for a real click', async () => {
    const launched = openedLines().length;
    await enterFrame(`/top-link.html?to=${encodeURIComponent(`${siteUrl}/clicked`)}`);
    await shell.evaluate(`
      window.open(args[0] + '/opened-by-script');
      document.getElementById('go').click();
      return true;`, [siteUrl]);
    await shell.session.click('#go');
    await waitFor(() => openedLines().includes(`${siteUrl}/clicked`), 'the clicked link');
    assert.deepEqual(openedLines().slice(launched), [`${siteUrl}/clicked`]);
    await assertMainWindowIntact();
  });

  it('gives the windows their pages back when their web process dies', async () => {
    const web = execFileSync('pgrep', ['-P', String(shell.pid), '-f', 'WebKitWebProcess']).toString().trim().split('\n');
    for (const pid of web) process.kill(Number(pid), 'SIGKILL');
    for (const label of ['main', 'widget'])
      await waitFor(() => appLog().includes(`phase=web_process_terminated label=${label} reason=crashed reload=true`), `the line of ${label}`);
    assert.ok(shell.isRunning());
  });
});
