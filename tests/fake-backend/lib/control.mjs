// The control API for tests: /__control/<action>. Steers scenarios, tokens, faults and holds; reads the log.
import { handleRealtimeControl } from './control-realtime.mjs';
import { scenarios } from './scenarios.mjs';
import { STICKER_ARCHIVE_KINDS } from './stickers.mjs';
import { offerOf, setOffer } from './update-offer.mjs';
import { createWorkspace, handleWorkspaceControl } from './workspace/index.mjs';
import { record, release, sessionState } from './state.mjs';

export async function handleControl(backend, method, url, readJson) {
  const { state } = backend;
  const action = url.pathname.slice('/__control/'.length);
  const body = method === 'POST' ? ((await readJson()) ?? {}) : {};
  switch (`${method} ${action}`) {
    case 'GET instance':
      return { json: { instanceId: backend.instanceId, pid: process.pid, stateFile: backend.stateFile } };
    case 'GET requests': {
      const since = Number(url.searchParams.get('since') ?? 0);
      return { json: state.log.filter((entry) => entry.seq > since) };
    }
    case 'DELETE requests':
      state.log.length = 0;
      return { json: { ok: true } };
    case 'POST scenario': {
      const make = scenarios[body.name ?? 'demo'];
      if (!make) return { status: 400, json: { error: `unknown scenario ${body.name}` } };
      state.scenario = make();
      state.scenarioName = body.name ?? 'demo';
      state.overrides.clear();
      for (const [operationName, answer] of Object.entries(body.answers ?? {})) state.overrides.set(operationName, answer);
      return { json: { ok: true, scenario: state.scenarioName } };
    }
    case 'GET update':
      return { json: offerOf(state) };
    case 'POST update': {
      const { offer, error } = setOffer(state, body);
      return error ? { status: 400, json: { error } } : { json: offer };
    }
    case 'GET repairs':
      return { json: state.repairs };
    case 'POST answer':
      if (!body.operationName) return { status: 400, json: { error: 'operationName required' } };
      if (body.answer === undefined) state.overrides.delete(body.operationName);
      else state.overrides.set(body.operationName, body.answer);
      return { json: { ok: true } };
    case 'POST tokens':
      if (body.acceptAny !== undefined) state.acceptAnyToken = !!body.acceptAny;
      if (typeof body.token === 'string' && body.token) {
        state.tokens.add(body.token);
        state.revoked.delete(body.token);
        if (typeof body.accountId === 'string' && body.accountId) state.tokenAccounts.set(body.token, body.accountId);
      }
      return { json: { ok: true } };
    case 'POST revoke':
      if (typeof body.token !== 'string' || !body.token) return { status: 400, json: { error: 'token required' } };
      state.revoked.add(body.token);
      state.revokedAnswer = body.answer === 'envelope' ? 'envelope' : 'http401';
      record(state, { kind: 'control', event: 'revoke' });
      return { json: { ok: true } };
    case 'POST fault':
      state.faults.push({ match: body.match ?? {}, status: body.status, body: body.body, contentType: body.contentType,
        envelope: body.envelope, delayMs: body.delayMs, times: body.times });
      return { json: { ok: true } };
    case 'POST hold': {
      // A GraphQL operation by name, or a REST path ("/base/attachment/v2/message/upload").
      const name = body.operationName ?? body.path;
      if (!name) return { status: 400, json: { error: 'operationName or path required' } };
      if (!state.holds.has(name)) state.holds.set(name, { waiters: [] });
      return { json: { ok: true } };
    }
    case 'POST release':
      release(state, body.operationName ?? body.path);
      return { json: { ok: true } };
    case 'POST sticker-archive':
      // Serves a package's archive out of bounds (kind in STICKER_ARCHIVE_KINDS), or as normal without a kind.
      if (body.kind !== undefined && !STICKER_ARCHIVE_KINDS.includes(body.kind)) return { status: 400, json: { error: `kind one of ${STICKER_ARCHIVE_KINDS}` } };
      if (body.kind === undefined) state.stickerArchives.delete(body.packageId);
      else state.stickerArchives.set(body.packageId, body.kind);
      return { json: { ok: true } };
    case 'POST reset':
      Object.assign(state, { faults: [], stickerArchives: new Map(), revoked: new Set(), tokens: new Set(), acceptAnyToken: false, log: [], ...sessionState() });
      state.overrides.clear();
      for (const name of [...state.holds.keys()]) release(state, name);
      state.scenario = scenarios.demo();
      state.scenarioName = 'demo';
      state.workspace = createWorkspace(state.workspaceSeed);
      return { json: { ok: true } };
    default:
      return (await handleRealtimeControl(backend, `${method} ${action}`, url, body)) ??
        (await handleWorkspaceControl(state, `${method} ${action}`, url, body)) ?? { status: 404, json: { error: `unknown control action ${method} ${action}` } };
  }
}
