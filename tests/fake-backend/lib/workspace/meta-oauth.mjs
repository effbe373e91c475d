// The Meta authorisation service as the development backend plays it: a session is created for a channel
// ("facebook" or "instagram"), the user decides on the authorisation page (served here, opened in the
// system's browser) or a test decides through the control API, and the desktop polls the session.
import { failed, newId, ok } from './store.mjs';
import { refuse, withViewer } from './viewer.mjs';
import { backendUrlOf } from './push.mjs';

const CHANNELS = ['facebook', 'instagram'];
const DEFAULT_ACCOUNTS = {
  facebook: [{ id: 'fb-page-demo-1', accessToken: 'fb-page-token-demo-1', name: 'Kova 示範粉專', pictureUrl: '' }],
  instagram: [{ id: 'ig-demo-1', accessToken: 'ig-token-demo-1', name: 'kova.demo', pictureUrl: '', groupCode: 'fb-page-demo-1', groupName: 'Kova 示範粉專' }],
};

const sessionsOf = (tenant) => (tenant.admin.metaSessions ??= {});
const allSessions = (ws) => Object.values(ws.tenants).flatMap((tenant) => Object.values(tenant.admin?.metaSessions ?? {}));

/** What a poll answers: the session without the tenant it belongs to. */
const answerOf = ({ tenantId: _tenantId, ...session }) => session;

export const metaOAuthHandlers = {
  CreateMetaOAuthSession: withViewer((viewer, request) => {
    const channel = typeof request.channel === 'string' ? request.channel.trim().toLowerCase() : '';
    if (!CHANNELS.includes(channel)) refuse('不支援的授權渠道', 'META_CHANNEL_UNSUPPORTED');
    const serviceNumberId = typeof request.serviceNumberId === 'string' ? request.serviceNumberId.trim() : '';
    if (!viewer.tenant.serviceNumbers[serviceNumberId]) refuse('服務號不存在', 'SERVICE_NUMBER_NOT_FOUND');
    const state = newId(viewer.ws, 'meta-oauth');
    const authorizeUrl = `${backendUrlOf(viewer.state)}/meta/oauth/authorize?state=${encodeURIComponent(state)}`;
    const session = { state, channel, serviceNumberId, tenantId: viewer.tenantId, status: 'Pending', authorizeUrl, accounts: [], errorMessage: null };
    sessionsOf(viewer.tenant)[state] = session;
    return ok(answerOf(session));
  }),
  PollMetaOAuthSession: withViewer((viewer, request) => {
    const session = sessionsOf(viewer.tenant)[request.state];
    return session ? ok(answerOf(session)) : failed('授權會話不存在', 'META_SESSION_NOT_FOUND');
  }),
};

/**
 * Decides a pending session (`state`, else the newest pending one): "Complete" with the given accounts (the
 * channel's demo account without them), "Reject" with an error message, "Expire". Answers the session or an error.
 */
export function decideMetaSession(ws, { state, action, accounts, errorMessage } = {}) {
  const pending = allSessions(ws).filter((s) => s.status === 'Pending');
  const session = state ? allSessions(ws).find((s) => s.state === state) : pending.at(-1);
  if (!session) return { error: state ? `no authorisation session ${state}` : 'no pending authorisation session', status: 404 };
  if (session.status !== 'Pending') return { error: `session ${session.state} is already ${session.status}`, status: 409 };
  if (action === 'Complete') Object.assign(session, { status: 'Completed', accounts: Array.isArray(accounts) ? accounts : DEFAULT_ACCOUNTS[session.channel] });
  else if (action === 'Reject') Object.assign(session, { status: 'Failed', errorMessage: typeof errorMessage === 'string' ? errorMessage : '使用者拒絕授權' });
  else if (action === 'Expire') session.status = 'Expired';
  else return { error: 'action must be Complete, Reject or Expire', status: 400 };
  return { session: answerOf(session) };
}

const escape = (text) => String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

/** The authorisation page a person sees in the browser (GET) and its two answers (POST). */
export function metaOAuthPage(ws, method, url, form) {
  const state = (method === 'POST' ? form.get('state') : url.searchParams.get('state')) ?? '';
  const session = allSessions(ws).find((s) => s.state === state);
  if (!session) return { status: 404, raw: '<!doctype html><meta charset="utf-8"><p>授權會話不存在</p>', contentType: 'text/html; charset=utf-8' };
  let note = '';
  if (method === 'POST') {
    const decided = decideMetaSession(ws, { state, action: form.get('action') === 'Complete' ? 'Complete' : 'Reject' });
    note = decided.error ?? (decided.session.status === 'Completed' ? '已授權，請回到 Kova。' : '已拒絕授權。');
  }
  const body = session.status === 'Pending'
    ? `<form method="post"><input type="hidden" name="state" value="${escape(state)}"><button name="action" value="Complete">允許</button> <button name="action" value="Reject">拒絕</button></form>`
    : `<p>${escape(note || session.status)}</p>`;
  return { raw: `<!doctype html><meta charset="utf-8"><title>Meta 授權</title><h1>${escape(session.channel)} 授權</h1>${body}`, contentType: 'text/html; charset=utf-8' };
}
