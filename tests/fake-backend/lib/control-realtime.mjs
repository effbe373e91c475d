// Control actions for the real-time side: the socket log, pushes, dropped transports, force-offline, the offline
// queue, and the phone's part in QR and remembered logins.
import { DEFAULT_ACCOUNT_ID } from './accounts.mjs';
import { offlineItems } from './offline-queue.mjs';
import { onceTokenReport, phoneAct } from './sessions.mjs';
import { dropTransports, liveSockets, pushToAccount } from './socket.mjs';

const FORCE_OFFLINE = { name: 'Notice', code: 'SocketIO', event: 'ForceOffline' };

/** Answers a control action of this family, or null when it is not one. */
export async function handleRealtimeControl(backend, action, url, body) {
  const { state } = backend;
  const accountId = body.accountId ?? url.searchParams.get('accountId') ?? DEFAULT_ACCOUNT_ID;
  switch (action) {
    case 'GET socket': {
      const since = Number(url.searchParams.get('since') ?? 0);
      return { json: state.socketLog.filter((entry) => entry.seq > since) };
    }
    case 'DELETE socket':
      state.socketLog.length = 0;
      return { json: { ok: true } };
    case 'GET sockets':
      return { json: liveSockets(backend) };
    case 'POST push': {
      const data = 'raw' in body ? body.raw : body.envelope;
      if (data === undefined) return { status: 400, json: { error: 'envelope or raw required' } };
      return { json: await pushToAccount(backend, { accountId, data, ackTimeoutMs: body.ackTimeoutMs }) };
    }
    case 'POST force-offline': {
      const envelope = { ...FORCE_OFFLINE, ...(body.tenantId ? { tenantId: body.tenantId } : {}), content: body.content ?? {} };
      return { json: await pushToAccount(backend, { accountId, data: envelope, ackTimeoutMs: body.ackTimeoutMs }) };
    }
    case 'POST drop':
      return { json: { dropped: dropTransports(backend, { accountId: body.accountId, socketId: body.socketId }) } };
    case 'GET offline':
      return { json: offlineItems(state, accountId) };
    case 'GET phone':
      return { json: onceTokenReport(state) };
    case 'POST phone': {
      const answer = phoneAct(state, body);
      return answer.error ? { status: answer.status, json: { error: answer.error } } : { json: answer };
    }
    case 'POST remember':
      state.rememberMe = !!body.rememberMe;
      return { json: { ok: true, rememberMe: state.rememberMe } };
    case 'POST otp':
      if (typeof body.code !== 'string' || !/^\d{6}$/.test(body.code)) return { status: 400, json: { error: 'code must be 6 digits' } };
      state.otpCode = body.code;
      return { json: { ok: true } };
    default:
      return null;
  }
}
