// The real-time session: socket.io on the backend's HTTP server (path "/socketio/socket.io", namespace "/kova").
// A connection must bring a well-formed handshake, then log in with "auth:login" before anything is pushed to it.
// Pushed "message" envelopes wait a bounded time for the client's acknowledgement; unacknowledged ones go to the
// account's offline queue.
import { Server } from 'socket.io';
import { accountOfToken, keyBelongsTo, tenantsOf } from './accounts.mjs';
import { enqueueOffline } from './offline-queue.mjs';
import { tokenStatus } from './state.mjs';
import { roomChannel, roomVisible } from './workspace/rooms-visible.mjs';

export const SOCKET_PATH = '/socketio/socket.io';
export const SOCKET_NAMESPACE = '/kova';
export const DEFAULT_ACK_TIMEOUT_MS = 2000;
const MAX_ACK_TIMEOUT_MS = 30_000;
let pushSeq = 0;

export function logSocket(state, entry) {
  const item = { seq: ++state.socketSeq, at: Date.now(), ...entry };
  state.socketLog.push(item);
  return item;
}

function parseJsonText(value, name) {
  if (typeof value !== 'string' || !value.trim()) throw new Error(`handshake query lacks ${name}`);
  let parsed;
  try {
    parsed = JSON.parse(value);
  } catch {
    throw new Error(`handshake ${name} is not JSON`);
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) throw new Error(`handshake ${name} is not an object`);
  return parsed;
}

/** Reads the handshake query: `args` {key, appToken, enableAck} and `deviceData`, both JSON texts. Throws why not. */
export function parseHandshake(query) {
  const args = parseJsonText(query.args, 'args');
  if (typeof args.key !== 'string' || !args.key.trim()) throw new Error('handshake args.key must be a non-empty text');
  if (typeof args.appToken !== 'string') throw new Error('handshake args.appToken must be a text');
  if (typeof args.enableAck !== 'boolean') throw new Error('handshake args.enableAck must be a boolean');
  const deviceData = parseJsonText(query.deviceData, 'deviceData');
  return { args, deviceData };
}

/** Why a login payload may not log this socket in, or null when it may. */
function loginRefusal(state, socket, payload) {
  const tokenId = payload?.tokenId;
  if (typeof tokenId !== 'string' || !tokenId) return 'tokenId missing';
  const status = tokenStatus(state, tokenId);
  if (status !== 'valid') return `token ${status}`;
  const accountId = accountOfToken(state, tokenId);
  if (!keyBelongsTo(accountId, socket.data.handshake.args.key)) return 'handshake key does not belong to the token';
  if (!tenantsOf(state, accountId).includes(payload.tenantId)) return 'tenant not joined';
  if (typeof payload.deviceId !== 'string' || !payload.deviceId) return 'deviceId missing';
  return null;
}

function onLogin(state, socket, payload) {
  const reason = loginRefusal(state, socket, payload);
  if (reason) {
    logSocket(state, { kind: 'login', socketId: socket.id, accepted: false, reason, payload });
    socket.emit('auth:error', reason);
    return;
  }
  const accountId = accountOfToken(state, payload.tokenId);
  socket.data.login = { accountId, tokenId: payload.tokenId, tenantId: payload.tenantId, deviceId: payload.deviceId };
  logSocket(state, { kind: 'login', socketId: socket.id, accepted: true, accountId, payload });
  socket.emit('auth:ok', { accountId });
}

/** A logged-in socket may follow a room its team sees; it then gets the room's "chat:message" events. */
function onRoomJoin(state, socket, payload) {
  const roomId = payload?.roomId;
  const login = socket.data.login;
  const refusal = !login ? 'not logged in' : typeof roomId !== 'string' || !roomId ? 'roomId missing' : !roomVisible(state.workspace, login.tenantId, roomId) ? 'room not visible' : null;
  if (refusal) {
    socket.emit('chat:room:error', { roomId: roomId ?? null, reason: refusal });
    return;
  }
  socket.join(roomChannel(roomId));
  socket.emit('chat:room:joined', { roomId });
}

export function attachSocketServer(backend, origins) {
  const { state } = backend;
  const io = new Server(backend.server, { path: SOCKET_PATH, serveClient: false, cors: { origin: origins, credentials: true } });
  const nsp = io.of(SOCKET_NAMESPACE);
  nsp.use((socket, next) => {
    const query = { args: socket.handshake.query.args, deviceData: socket.handshake.query.deviceData };
    try {
      socket.data.handshake = parseHandshake(socket.handshake.query);
      logSocket(state, { kind: 'handshake', socketId: socket.id, accepted: true, query, ...socket.data.handshake });
      next();
    } catch (error) {
      logSocket(state, { kind: 'handshake', socketId: socket.id, accepted: false, reason: error.message, query });
      next(error);
    }
  });
  nsp.on('connection', (socket) => {
    logSocket(state, { kind: 'connect', socketId: socket.id, transport: socket.conn.transport.name });
    socket.on('auth:login', (payload) => onLogin(state, socket, payload));
    socket.on('chat:room:join', (payload) => onRoomJoin(state, socket, payload));
    socket.on('chat:room:leave', (payload) => {
      if (typeof payload?.roomId !== 'string') return;
      socket.leave(roomChannel(payload.roomId));
      socket.emit('chat:room:left', { roomId: payload.roomId });
    });
    socket.onAny((event, ...args) => {
      if (event !== 'auth:login') logSocket(state, { kind: 'event', socketId: socket.id, event, payload: args[0] ?? null });
    });
    socket.on('disconnect', (reason) =>
      logSocket(state, { kind: 'disconnect', socketId: socket.id, reason, accountId: socket.data.login?.accountId ?? null }));
  });
  return io;
}

function namespaceOf(backend) {
  return backend.io.of(SOCKET_NAMESPACE);
}

/** The connected sockets, with what they logged in as. */
export function liveSockets(backend) {
  return [...namespaceOf(backend).sockets.values()].map((socket) => ({
    socketId: socket.id, transport: socket.conn.transport.name, key: socket.data.handshake?.args.key ?? null,
    login: socket.data.login ?? null,
  }));
}

function socketsOf(backend, accountId) {
  return [...namespaceOf(backend).sockets.values()].filter((socket) => socket.data.login?.accountId === accountId);
}

function emitWithAck(state, socket, pushId, data, timeoutMs) {
  const sentAt = performance.now();
  return new Promise((resolve) => {
    socket.timeout(timeoutMs).emit('message', data, (error, payload) => {
      if (error) {
        logSocket(state, { kind: 'ack-timeout', socketId: socket.id, pushId });
        resolve(null);
      } else {
        logSocket(state, { kind: 'ack', socketId: socket.id, pushId, payload: payload ?? null });
        resolve({ socketId: socket.id, payload: payload ?? null, ackMs: performance.now() - sentAt });
      }
    });
  });
}

/**
 * Pushes `data` (an envelope object, or any raw value a test wants the client to parse) as "message" to every
 * socket the account logged in, waiting at most `ackTimeoutMs` for acknowledgements. Without any, the data goes
 * to the account's offline queue.
 */
export async function pushToAccount(backend, { accountId, data, ackTimeoutMs = DEFAULT_ACK_TIMEOUT_MS }) {
  const { state } = backend;
  const timeoutMs = Math.min(Math.max(Number(ackTimeoutMs) || DEFAULT_ACK_TIMEOUT_MS, 1), MAX_ACK_TIMEOUT_MS);
  const pushId = `push-${++pushSeq}`;
  const sockets = socketsOf(backend, accountId);
  logSocket(state, { kind: 'push', pushId, accountId, socketIds: sockets.map((s) => s.id), data });
  const acks = (await Promise.all(sockets.map((socket) => emitWithAck(state, socket, pushId, data, timeoutMs)))).filter(Boolean);
  const queued = acks.length === 0 ? enqueueOffline(state, accountId, data) : null;
  return { pushId, accountId, delivered: sockets.length, acknowledged: acks.length > 0, acks, queuedItem: queued };
}

/** Closes the transport under the matching sockets; the clients see a transport close and reconnect by themselves. */
export function dropTransports(backend, { accountId, socketId }) {
  const matching = [...namespaceOf(backend).sockets.values()].filter((socket) =>
    socketId ? socket.id === socketId : !accountId || socket.data.login?.accountId === accountId);
  for (const socket of matching) {
    logSocket(backend.state, { kind: 'drop', socketId: socket.id });
    socket.conn.close();
  }
  return matching.map((socket) => socket.id);
}
