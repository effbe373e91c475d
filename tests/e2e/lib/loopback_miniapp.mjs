// A mini-app of another site for the shell tests, served by the test itself on the loopback host: a page that
// loads the SDK, starts it, and runs what the test hands it (polling this server), reporting the outcome back.
// The test drives the page this way because the page lives in a child webview, out of WebDriver's reach.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const SDK = fileURLToPath(new URL('../../../web/public/nubo/nubo.js', import.meta.url));

const page = (appId) => `<!doctype html>
<html><head><meta charset="utf-8"><title>loopback mini-app</title></head>
<body style="margin:0;background:#fde68a;font:16px sans-serif">
<h1 id="state">starting</h1>
<script src="/nubo.js"></script>
<script>
  const post = (path, body) => fetch(path, { method: 'POST', body: JSON.stringify(body) });
  requestAnimationFrame(() => requestAnimationFrame(() => post('/painted', { at: Date.now() })));
  // "?quiet": a page that never starts the SDK (nor takes tasks), as a page without it would.
  const quiet = new URLSearchParams(location.search).has('quiet');
  if (!quiet) NuboJS.init(${JSON.stringify(appId)});
  const AsyncFunction = (async () => {}).constructor;
  if (!quiet) (async function poll() {
    for (;;) {
      let task = null;
      try { task = await (await fetch('/task', { cache: 'no-store' })).json(); } catch (_) { await new Promise((r) => setTimeout(r, 200)); continue; }
      if (!task) continue;
      let outcome;
      try { outcome = { value: await new AsyncFunction(task.code)() }; } catch (error) { outcome = { error: String(error && error.message || error) }; }
      await post('/done', { id: task.id, outcome });
    }
  })();
</script></body></html>`;

/** Starts the server; `url` is the page's address under `host` ("localhost" is on the child webview list, "127.0.0.1" is not);
 * `url` + "?quiet" is a page that never starts the SDK. */
export async function startLoopbackMiniApp(appId, host = 'localhost') {
  const tasks = [];
  const waiting = new Map();
  let parked = null;
  const painted = [];
  let nextId = 1;
  const body = (req) => new Promise((resolve) => {
    let text = '';
    req.on('data', (chunk) => { text += chunk; });
    req.on('end', () => resolve(text ? JSON.parse(text) : null));
  });
  const server = createServer(async (req, res) => {
    const path = new URL(req.url, 'http://localhost').pathname;
    if (path === '/app.html') return res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(page(appId));
    if (path === '/nubo.js') return res.writeHead(200, { 'content-type': 'text/javascript' }).end(readFileSync(SDK));
    if (path === '/painted') {
      painted.push((await body(req)).at);
      return res.writeHead(204).end();
    }
    if (path === '/task') {
      // Long poll: the page waits here until the test has something for it.
      const hand = () => res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(tasks.shift() ?? null));
      if (tasks.length) return hand();
      parked?.();
      parked = hand;
      setTimeout(() => { if (parked === hand) { parked = null; hand(); } }, 1000);
      return undefined;
    }
    if (path === '/done') {
      const { id, outcome } = await body(req);
      waiting.get(id)?.(outcome);
      waiting.delete(id);
      return res.writeHead(204).end();
    }
    return res.writeHead(404).end();
  });
  await new Promise((resolve) => server.listen(0, host, resolve));
  const { port } = server.address();
  return {
    url: `http://${host}:${port}/app.html`,
    painted,
    /** Runs `code` (an async function body) in the page; resolves to {value} or {error}. */
    run(code, limitMs = 15000) {
      const id = nextId++;
      tasks.push({ id, code });
      if (parked) {
        const hand = parked;
        parked = null;
        hand();
      }
      // The time limit goes with the answer: a timer left waiting would keep the test's process alive after it ended.
      return new Promise((resolve, reject) => {
        const fail = (why) => {
          clearTimeout(limit);
          if (waiting.delete(id)) reject(new Error(`${why}: ${code}`));
        };
        const limit = setTimeout(() => fail('the page did not run'), limitMs);
        waiting.set(id, Object.assign((outcome) => {
          clearTimeout(limit);
          resolve(outcome);
        }, { fail }));
      });
    },
    stop: () => new Promise((resolve) => {
      for (const settle of [...waiting.values()]) settle.fail('the server stopped before the page ran');
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}
