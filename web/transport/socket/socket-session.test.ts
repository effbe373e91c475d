// @vitest-environment node
import { createServer, type Server as HttpServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { Server, type Socket as ServerSocket } from 'socket.io';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SocketEnvelope } from './envelope';
import { acknowledge } from './envelope';
import { SOCKET_FORCE_OFFLINE, SOCKET_MESSAGE, SocketSession, type ConnectionState } from './socket-session';

const PATH = '/socketio/socket.io';

interface Seen {
  query: Record<string, unknown>;
  logins: unknown[];
  socket: ServerSocket;
}

let http: HttpServer;
let io: Server;
let url: string;
let seen: Seen[];

beforeEach(async () => {
  seen = [];
  http = createServer();
  io = new Server(http, { path: PATH });
  io.of('/kova').on('connection', (socket) => {
    const entry: Seen = { query: { ...socket.handshake.query }, logins: [], socket };
    socket.on('auth:login', (payload) => entry.logins.push(payload));
    seen.push(entry);
  });
  await new Promise<void>((resolve) => http.listen(0, '127.0.0.1', resolve));
  url = `http://127.0.0.1:${(http.address() as AddressInfo).port}/kova`;
});

afterEach(async () => {
  void io.close();
  await new Promise((r) => http.close(r));
});

const until = (check: () => boolean, ms = 15000) => vi.waitFor(() => expect(check()).toBe(true), { timeout: ms, interval: 20 });

function authenticated(session: SocketSession) {
  session.connectAuthenticated({
    auth: { key: 'line-1', appToken: '', tokenId: 'tok-1', deviceData: { uniqueId: 'dev-1', deviceType: 'pc' } },
    tenantId: 'tenant-1',
  });
}

describe('socket session against a socket.io server', () => {
  it('sends the handshake query and logs in, then delivers and acknowledges envelopes', async () => {
    const session = new SocketSession({ socketUrl: url, socketPath: PATH, urlSettingName: 'VITE_SOCKET_URL' });
    const envelopes: SocketEnvelope[] = [];
    const forced: SocketEnvelope[] = [];
    session.on(SOCKET_MESSAGE, (e) => {
      envelopes.push(e as SocketEnvelope);
      acknowledge(e as SocketEnvelope);
    });
    session.on(SOCKET_FORCE_OFFLINE, (e) => forced.push(e as SocketEnvelope));
    authenticated(session);
    await until(() => seen.length === 1 && seen[0].logins.length === 1);
    expect(JSON.parse(String(seen[0].query.args))).toEqual({ key: 'line-1', appToken: '', enableAck: true });
    expect(JSON.parse(String(seen[0].query.deviceData))).toMatchObject({ uniqueId: 'dev-1' });
    expect(seen[0].logins[0]).toEqual({ tokenId: 'tok-1', tenantId: 'tenant-1', deviceId: 'dev-1' });
    await until(() => session.getConnectionState() === 'connected');

    const ack = await seen[0].socket.timeout(5000).emitWithAck('message', ' {"name":"Kova.Message","code":"Message","event":"Create","sequence":3} ');
    expect(ack).toEqual({ name: 'Kova.Message', ack: true, action: 'received' });
    expect(envelopes[0]).toMatchObject({ name: 'Kova.Message', sequence: 3 });

    // A malformed push is acknowledged on receipt too (else the server keeps it), then dropped with one line naming its kind.
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const dropped = await seen[0].socket.timeout(5000).emitWithAck('message', '{"name":"x","code":"","event":"e"}');
    expect(dropped).toEqual({ name: 'x', ack: true, action: 'received' });
    expect(warn.mock.calls).toEqual([['[Socket] malformed push dropped: object without code']]);
    warn.mockRestore();
    expect(envelopes).toHaveLength(1);

    seen[0].socket.emit('message', { name: 'Notice', code: 'SocketIO', event: 'ForceOffline' });
    await until(() => forced.length === 1);
    expect(envelopes).toHaveLength(2);
    session.disconnect();
  });

  it('logs in again with the same token, tenant and device after the transport drops', async () => {
    const session = new SocketSession({ socketUrl: url, socketPath: PATH, urlSettingName: 'VITE_SOCKET_URL' });
    const states: ConnectionState[] = [];
    session.subscribeConnectionState((c) => states.push(c.current));
    authenticated(session);
    // The login reaches the server a moment after the client calls itself connected.
    await until(() => session.getConnectionState() === 'connected' && seen[0]?.logins.length === 1);
    seen[0].socket.conn.close();
    await until(() => seen.length === 2 && seen[1].logins.length === 1);
    expect(seen[1].logins[0]).toEqual(seen[0].logins[0]);
    expect(states).toEqual(['connecting', 'connected', 'disconnected', 'reconnecting', 'connected']);
    session.disconnect();
  }, 20000);

  it('refuses to connect without a socket address and ignores manual reconnects while connecting', () => {
    const bare = new SocketSession({ socketUrl: '', socketPath: PATH, urlSettingName: 'VITE_SOCKET_URL' });
    expect(() => bare.connect()).toThrow('未配置 Socket 地址（VITE_SOCKET_URL）');
    const session = new SocketSession({ socketUrl: url, socketPath: PATH, urlSettingName: 'VITE_SOCKET_URL' });
    authenticated(session);
    expect(session.getConnectionState()).toBe('connecting');
    session.manualReconnect();
    expect(session.getConnectionState()).toBe('connecting');
    session.disconnect();
  });
});
