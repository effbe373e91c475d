// The socket.io session with real socket.io clients: handshake checks, "auth:login", acknowledged and
// unacknowledged pushes, the offline queue, dropped transports and force-offline.
import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, test } from 'node:test';
import { startFakeBackend } from '../lib/app.mjs';
import { client, DEMO_KEY, DEMO_TENANT, eventually, once, openSocket } from './support.mjs';

let backend;
let api;
const sockets = [];
const open = (options) => {
  const socket = openSocket(backend, options);
  sockets.push(socket);
  return socket;
};

before(async () => {
  backend = await startFakeBackend({ port: 0 });
  api = client(backend);
});
beforeEach(() => api.control('reset'));
afterEach(() => sockets.splice(0).forEach((socket) => socket.close()));
after(() => backend.close());

/** Connects and logs in; gives the first answer: ['auth:ok', payload] or ['auth:error', reason]. */
function logIn(socket, payload) {
  const answer = new Promise((resolve) => {
    socket.once('auth:ok', (body) => resolve(['auth:ok', body]));
    socket.once('auth:error', (reason) => resolve(['auth:error', reason]));
  });
  socket.once('connect', () => socket.emit('auth:login', payload));
  return answer;
}

const socketLog = () => api.get('/__control/socket');

const goodArgs = JSON.stringify({ key: DEMO_KEY, appToken: '', enableAck: true });
const goodDevice = JSON.stringify({ uniqueId: 'device-1' });
const refusedHandshakes = [
  ['without args', { deviceData: goodDevice }, /lacks args/],
  ['with args that are not JSON', { args: '{key:', deviceData: goodDevice }, /args is not JSON/],
  ['without a key', { args: JSON.stringify({ appToken: '', enableAck: true }), deviceData: goodDevice }, /args\.key/],
  ['with enableAck as text', { args: JSON.stringify({ key: 'k', appToken: '', enableAck: 'true' }), deviceData: goodDevice }, /enableAck/],
  ['without deviceData', { args: goodArgs }, /lacks deviceData/],
  ['with deviceData that is not an object', { args: goodArgs, deviceData: '[1]' }, /deviceData is not an object/],
];
for (const [name, query, reason] of refusedHandshakes) {
  test(`a handshake ${name} is refused`, async () => {
    const [error] = await once(open({ query }), 'connect_error');
    assert.match(error.message, reason);
    const [entry] = (await socketLog()).filter((e) => e.kind === 'handshake');
    assert.equal(entry.accepted, false);
    assert.match(entry.reason, reason);
  });
}

test('a well-formed handshake is logged with its query and a valid token logs in', async () => {
  const login = await api.otpLogin();
  const payload = { tokenId: login.tokenId, tenantId: DEMO_TENANT, deviceId: 'device-1' };
  assert.deepEqual(await logIn(open(), payload), ['auth:ok', { accountId: login.accountId }]);
  const log = await socketLog();
  const handshake = log.find((e) => e.kind === 'handshake');
  assert.deepEqual(handshake.query, { args: goodArgs, deviceData: JSON.stringify({ uniqueId: 'device-1', osType: 'linux' }) });
  assert.deepEqual(handshake.args, { key: DEMO_KEY, appToken: '', enableAck: true });
  assert.deepEqual(log.find((e) => e.kind === 'login'), { ...log.find((e) => e.kind === 'login'), accepted: true, payload });
  assert.equal((await api.get('/__control/sockets'))[0].login.tokenId, login.tokenId);
});

const refusedLogins = [
  ['a revoked token', async (token) => { await api.control('revoke', { token }); return { tokenId: token }; }, 'token revoked'],
  ['an unknown token', async () => ({ tokenId: 'tok-never-issued' }), 'token unknown'],
  ['no token', async () => ({ tokenId: '' }), 'tokenId missing'],
  ['a team the account is not in', async (token) => ({ tokenId: token, tenantId: 'tenant-other' }), 'tenant not joined'],
  ['another account\'s key', async (token) => ({ tokenId: token, key: 'online-someone-else' }), 'handshake key does not belong to the token'],
];
for (const [name, prepare, reason] of refusedLogins) {
  test(`"auth:login" with ${name} gets "auth:error"`, async () => {
    const { tokenId } = await api.otpLogin();
    const { key, ...fields } = await prepare(tokenId);
    const payload = { tenantId: DEMO_TENANT, deviceId: 'device-1', ...fields };
    assert.deepEqual(await logIn(open({ key }), payload), ['auth:error', reason]);
    const entry = (await socketLog()).find((e) => e.kind === 'login');
    assert.equal(entry.accepted, false);
    assert.equal(entry.reason, reason);
    assert.deepEqual((await api.get('/__control/sockets'))[0].login, null);
  });
}

async function loggedInSocket({ acknowledge }) {
  const login = await api.otpLogin();
  const socket = open();
  const received = [];
  socket.on('message', (data, callback) => {
    received.push(data);
    if (acknowledge) callback({ name: data.name, ack: true, action: 'received' });
  });
  await logIn(socket, { tokenId: login.tokenId, tenantId: DEMO_TENANT, deviceId: 'device-1' });
  return { login, socket, received };
}

const envelope = { name: 'Kova.Message', code: 'Message', event: 'Create', sequence: 7, tenantId: DEMO_TENANT, content: { text: 'hi' } };

test('a pushed envelope reaches the client and its acknowledgement is reported', async () => {
  const { received } = await loggedInSocket({ acknowledge: true });
  const { body } = await api.control('push', { envelope });
  assert.equal(body.delivered, 1);
  assert.equal(body.acknowledged, true);
  assert.deepEqual(body.acks[0].payload, { name: 'Kova.Message', ack: true, action: 'received' });
  assert.equal(typeof body.acks[0].ackMs, 'number');
  assert.equal(body.queuedItem, null);
  assert.deepEqual(received, [envelope]);
  assert.ok((await socketLog()).some((e) => e.kind === 'ack' && e.pushId === body.pushId));
  assert.deepEqual(await api.get('/__control/offline'), []);
});

test('a raw value is pushed as it is', async () => {
  const { received } = await loggedInSocket({ acknowledge: false });
  const padded = `  ${JSON.stringify(envelope)}  `;
  const { body } = await api.control('push', { raw: padded, ackTimeoutMs: 100 });
  assert.deepEqual(received, [padded]);
  assert.equal(body.queuedItem.data, padded);
});

test('an unacknowledged envelope waits in the offline queue until listed and cleaned', async () => {
  const { login, received } = await loggedInSocket({ acknowledge: false });
  const { body } = await api.control('push', { envelope, ackTimeoutMs: 100 });
  assert.equal(body.delivered, 1);
  assert.equal(body.acknowledged, false);
  assert.deepEqual(received, [envelope]);
  assert.ok((await socketLog()).some((e) => e.kind === 'ack-timeout' && e.pushId === body.pushId));

  const list = await api.op('OfflineMessageList', { request: { key: login.onlineId, refreshTime: 0 } }, login.tokenId);
  assert.equal(list.success, true);
  const [item] = list.data.items;
  assert.deepEqual(JSON.parse(item.data), envelope);
  assert.equal(item.key, login.onlineId);
  assert.equal(item.sequence, 7);
  assert.equal(list.data.refreshTime, item.createTime);
  assert.equal(list.data.hasNextPage, false);

  const clean = await api.op('OfflineMessageClean', { request: { key: login.onlineId, refreshTime: list.data.refreshTime } }, login.tokenId);
  assert.equal(clean.success, true);
  const after = await api.op('OfflineMessageList', { request: { key: login.onlineId, refreshTime: 0 } }, login.tokenId);
  assert.deepEqual(after.data.items, []);
});

test('a push to an account without a logged-in socket goes straight to its queue, listed in push order', async () => {
  const login = await api.otpLogin();
  for (const sequence of [1, 2, 3]) await api.control('push', { envelope: { ...envelope, sequence } });
  const list = await api.op('OfflineMessageList', { request: { key: login.accountId, refreshTime: 0 } }, login.tokenId);
  assert.deepEqual(list.data.items.map((item) => item.sequence), [1, 2, 3]);
  const later = await api.op('OfflineMessageList', { request: { key: login.accountId, refreshTime: list.data.items[0].createTime } }, login.tokenId);
  assert.deepEqual(later.data.items.map((item) => item.sequence), [2, 3]);
});

test('the offline queue of another account is not answered', async () => {
  const login = await api.otpLogin();
  const list = await api.op('OfflineMessageList', { request: { key: 'online-someone-else', refreshTime: 0 } }, login.tokenId);
  assert.equal(list.success, false);
  assert.equal(list.code, 'KEY_MISMATCH');
});

test('dropping the transport makes the client reconnect and log in again', async () => {
  const login = await api.otpLogin();
  const socket = open({ reconnection: true });
  const payload = { tokenId: login.tokenId, tenantId: DEMO_TENANT, deviceId: 'device-1' };
  socket.on('connect', () => socket.emit('auth:login', payload));
  await eventually(async () => (await socketLog()).some((e) => e.kind === 'login' && e.accepted), 'first login');
  const firstId = socket.id;
  const reconnected = once(socket.io, 'reconnect');
  const clientSaw = once(socket, 'disconnect');

  const { body } = await api.control('drop', { accountId: login.accountId });
  assert.deepEqual(body.dropped, [firstId]);
  await reconnected;
  const logins = await eventually(async () => {
    const found = (await socketLog()).filter((e) => e.kind === 'login' && e.accepted);
    return found.length === 2 && found;
  }, 'second login');
  assert.deepEqual(logins.map((e) => e.payload), [payload, payload]);
  assert.notEqual(logins[1].socketId, firstId);
  assert.equal((await clientSaw)[0], 'transport close');
  assert.equal((await socketLog()).find((e) => e.kind === 'disconnect').socketId, firstId);
});

test('force-offline pushes the Notice/SocketIO/ForceOffline envelope', async () => {
  const { received } = await loggedInSocket({ acknowledge: true });
  const { body } = await api.control('force-offline', { content: { reason: 'kicked' } });
  assert.equal(body.acknowledged, true);
  assert.deepEqual(received, [{ name: 'Notice', code: 'SocketIO', event: 'ForceOffline', content: { reason: 'kicked' } }]);
});

test('client events such as room joins are logged', async () => {
  const { socket } = await loggedInSocket({ acknowledge: true });
  socket.emit('chat:room:join', { roomId: 'room-svc-1' });
  const entry = await eventually(async () => (await socketLog()).find((e) => e.kind === 'event'), 'room join');
  assert.deepEqual([entry.event, entry.payload], ['chat:room:join', { roomId: 'room-svc-1' }]);
});
