// The development backend: GraphQL, REST, the socket.io server and the control API on one loopback HTTP server.
import { createServer } from 'node:http';
import { handleControl } from './control.mjs';
import { handleGraphql } from './graphql.mjs';
import { graphqlFromMultipart, readMultipart } from './multipart.mjs';
import { handleRest } from './rest.mjs';
import { scenarios } from './scenarios.mjs';
import { persistState } from './persist.mjs';
import { loadSchema } from './schema.mjs';
import { attachSocketServer, SOCKET_NAMESPACE } from './socket.mjs';
import { createState, record } from './state.mjs';
import { attachBackend } from './workspace/index.mjs';
import { nuboPage } from './nubo-pages.mjs';
import { metaOAuthPage } from './workspace/meta-oauth.mjs';
import { paymentPage } from './workspace/payments.mjs';

export const DEFAULT_ORIGINS = ['kova://localhost', 'http://localhost:5173', 'http://127.0.0.1:5173'];
const MAX_JSON_BYTES = 5 * 1024 * 1024;

function readText(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_JSON_BYTES) {
        reject(new Error('request body too large'));
        req.destroy();
      } else chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

async function readJson(req) {
  const text = await readText(req);
  if (!text) return null;
  return JSON.parse(text);
}

function lowerCaseHeaders(req) {
  return Object.fromEntries(Object.entries(req.headers).map(([k, v]) => [k.toLowerCase(), Array.isArray(v) ? v.join(', ') : v]));
}

function corsHeaders(req, origins) {
  const origin = req.headers.origin;
  if (!origin || !origins.includes(origin)) return {};
  return {
    'access-control-allow-origin': origin,
    'access-control-allow-credentials': 'true',
    'access-control-allow-methods': 'GET, POST, PUT, DELETE, OPTIONS',
    'access-control-allow-headers': req.headers['access-control-request-headers'] ?? '*',
    'access-control-max-age': '600',
    vary: 'Origin',
  };
}

function send(res, cors, { status = 200, json, raw, contentType }) {
  const headers = { ...cors };
  let body;
  if (raw !== undefined) {
    body = Buffer.isBuffer(raw) ? raw : Buffer.from(String(raw), 'utf8');
    headers['content-type'] = contentType ?? 'application/octet-stream';
  } else if (json !== undefined) {
    body = Buffer.from(JSON.stringify(json), 'utf8');
    headers['content-type'] = 'application/json; charset=utf-8';
  }
  if ([204, 205, 304].includes(status)) body = undefined;
  res.writeHead(status, headers);
  res.end(body);
}

/** Reads of the control API change nothing; every other request may. */
const mayChange = (req) => !(req.method === 'GET' && req.url?.startsWith('/__control/'));

/**
 * Starts the backend. `port` 0 takes an ephemeral port; `origins` are the page origins allowed by CORS; `seed` names
 * the workspace it starts with (and a reset restores): `demo` or `large`. `stateFile` keeps the state across
 * restarts (without it the state lives in memory only; with it the file's workspace wins over the seed);
 * `instanceId` is the identity the control API answers, so whoever started the backend can tell it from another
 * process's. Resolves with { url, port, state, schema, server, io, instanceId, close }.
 */
export async function startFakeBackend({ host = '127.0.0.1', port = 0, origins = DEFAULT_ORIGINS, seed = 'demo', stateFile, instanceId = null } = {}) {
  const schema = loadSchema();
  const state = createState(scenarios.demo(), 'demo', { seed });
  const persister = stateFile ? persistState(state, stateFile) : null;
  const server = createServer();
  // Clients keep connections for reuse; closing idle ones after Node's 5 s default races a slow test's next
  // request onto a socket the server is closing ("other side closed").
  server.keepAliveTimeout = 65_000;
  const backend = { state, schema, server, url: '', port: 0, instanceId, stateFile: stateFile ?? null };
  attachBackend(state, backend);

  server.on('request', async (req, res) => {
    const cors = corsHeaders(req, origins);
    if (persister && mayChange(req)) res.once('finish', () => persister.changed());
    try {
      const url = new URL(req.url ?? '/', backend.url);
      if (req.method === 'OPTIONS') return send(res, cors, { status: 204 });
      if (url.pathname.startsWith('/__control/')) {
        return send(res, cors, await handleControl(backend, req.method, url, () => readJson(req)));
      }
      if (url.pathname === '/meta/oauth/authorize') {
        const form = new URLSearchParams(req.method === 'POST' ? await readText(req) : '');
        return send(res, {}, metaOAuthPage(state.workspace, req.method, url, form));
      }
      if (url.pathname === '/pay/checkout' || url.pathname === '/pay/checkout/state') {
        const form = new URLSearchParams(req.method === 'POST' ? await readText(req) : '');
        return send(res, {}, paymentPage(state.workspace, req.method, url, form));
      }
      if (url.pathname === '/graphql' && req.method === 'POST') {
        const headers = lowerCaseHeaders(req);
        const multipart = (req.headers['content-type'] ?? '').startsWith('multipart/form-data');
        const request = multipart ? graphqlFromMultipart(await readMultipart(req)) : { body: await readJson(req), files: [] };
        return send(res, cors, await handleGraphql(state, schema, { ...request, headers }));
      }
      const page = await nuboPage(req.method, url.pathname);
      if (page) return send(res, cors, { raw: page.body, contentType: page.type });
      const rest = await handleRest(state, req, url, () => readJson(req), backend.url);
      if (rest) return send(res, cors, rest);
      record(state, { kind: 'unknown', method: req.method, path: url.pathname });
      send(res, cors, { status: 404, json: { success: false, msg: `no such path: ${url.pathname}` } });
    } catch (error) {
      send(res, cors, { status: 400, json: { errors: [{ message: error instanceof Error ? error.message : String(error) }] } });
    }
  });

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  backend.port = server.address().port;
  backend.url = `http://${host}:${backend.port}`;
  backend.io = attachSocketServer(backend, origins);
  if (persister) {
    backend.io.of(SOCKET_NAMESPACE).on('connection', (socket) => {
      socket.onAny(() => persister.changed());
      socket.on('disconnect', () => persister.changed());
    });
  }
  backend.close = async () => {
    await new Promise((resolve) => {
      server.closeAllConnections?.();
      backend.io.close(() => resolve());
    });
    await persister?.flush();
  };
  backend.flushSync = () => persister?.flushSync();
  return backend;
}
