// Server-side pushes: envelopes to every socket of a team's accounts (unacknowledged ones wait in the account's
// offline queue, as the service keeps them), and room-scoped events to the sockets that joined a room.
import { pushToAccount, SOCKET_NAMESPACE } from '../socket.mjs';

const BACKEND = Symbol('backend');

/** Lets handlers reach the socket server; kept off the enumerable state so the state file never holds it. */
export function attachBackend(state, backend) {
  Object.defineProperty(state, BACKEND, { value: backend, configurable: true });
}

export const backendOf = (state) => state[BACKEND] ?? null;

/** The address the backend listens on (empty before it listens). */
export const backendUrlOf = (state) => backendOf(state)?.url ?? '';

export { roomChannel } from './rooms-visible.mjs';
import { roomChannel } from './rooms-visible.mjs';

export function accountsOfTenant(ws, tenantId) {
  return Object.values(ws.accounts).filter((a) => a.tenantIds.includes(tenantId)).map((a) => a.id);
}

/** Pushes one envelope to the given accounts; answers every account's delivery report. */
export async function pushToAccounts(state, accountIds, envelope, { ackTimeoutMs } = {}) {
  const backend = backendOf(state);
  if (!backend) return [];
  return Promise.all([...new Set(accountIds)].map((accountId) => pushToAccount(backend, { accountId, data: envelope, ackTimeoutMs })));
}

export const pushToTenant = (state, tenantId, envelope, options) =>
  pushToAccounts(state, accountsOfTenant(state.workspace, tenantId), envelope, options);

/** A push the write that caused it does not wait for; its delivery shows in the socket log. */
export function pushLater(state, accountIds, envelope) {
  pushToAccounts(state, accountIds, envelope).catch((error) => console.error('fake-backend: push failed', error));
}

/** Emits to the sockets that joined the room with "chat:room:join". */
export function emitToRoom(state, roomId, event, payload) {
  const backend = backendOf(state);
  backend?.io.of(SOCKET_NAMESPACE).to(roomChannel(roomId)).emit(event, payload);
}
