// The real-time session with the backend: one socket.io connection per page, the login event on
// every (re)connection, connection states, and pushed envelopes handed to local handlers.
import { io, type Socket } from 'socket.io-client';
import { isForceOffline, malformedKind, parseEnvelope, pushedName, type EnvelopeAck, type SocketEnvelope } from './envelope';

export type ConnectionState = 'disconnected' | 'connecting' | 'connected' | 'reconnecting' | 'error';

export interface ConnectionStateChange {
  current: ConnectionState;
  previous: ConnectionState;
  reason?: string;
  attempt?: number;
}

export interface SocketAuth {
  key: string;
  appToken: string;
  tokenId: string;
  deviceData: unknown;
}

export interface ConnectOptions {
  auth?: SocketAuth;
  forceNew?: boolean;
}

export interface AuthenticatedOptions {
  auth: SocketAuth;
  tenantId: string;
  forceNew?: boolean;
}

/** A handler may answer a promise: replay waits for it before the next envelope. */
type Handler = (...args: unknown[]) => unknown;
type StateListener = (change: ConnectionStateChange) => void;

/** What every session variant offers: the network one and the local substitute. */
export interface SocketSessionApi {
  connect(options?: ConnectOptions): void;
  connectAuthenticated(options: AuthenticatedOptions): void;
  manualReconnect(): void;
  disconnect(): void;
  getConnectionState(): ConnectionState;
  subscribeConnectionState(listener: StateListener): () => void;
  on(event: string, handler: Handler): void;
  off(event: string, handler: Handler): void;
  emit(event: string, ...args: unknown[]): void;
  /** Delivers locally as if pushed; resolves once every handler finished with it. */
  replayEnvelope(envelope: SocketEnvelope): Promise<void>;
}

export const SOCKET_MESSAGE = 'socket:message';
export const SOCKET_FORCE_OFFLINE = 'socket:force-offline';
const LOCAL_EVENTS = new Set([SOCKET_MESSAGE, SOCKET_FORCE_OFFLINE]);

export interface SocketEndpoint {
  socketUrl: string;
  socketPath: string;
  /** Name of the build setting that supplies the URL, quoted when it is missing. */
  urlSettingName: string;
}

/** Shared by both variants: handlers, states and local delivery of envelopes. */
abstract class SessionBase implements SocketSessionApi {
  protected readonly handlers = new Map<string, Set<Handler>>();
  protected state: ConnectionState = 'disconnected';
  protected remembered: AuthenticatedOptions | null = null;
  private readonly stateListeners = new Set<StateListener>();

  abstract connect(options?: ConnectOptions): void;
  abstract disconnect(): void;
  abstract emit(event: string, ...args: unknown[]): void;

  connectAuthenticated(options: AuthenticatedOptions): void {
    this.remembered = { ...options, forceNew: options.forceNew ?? true };
    this.connect({ auth: options.auth, forceNew: this.remembered.forceNew });
    this.emitLogin();
  }

  manualReconnect(): void {
    if (!this.remembered || this.state === 'connecting' || this.state === 'reconnecting') return;
    this.setState('reconnecting');
    this.connectAuthenticated({ ...this.remembered, forceNew: true });
  }

  getConnectionState(): ConnectionState {
    return this.state;
  }

  subscribeConnectionState(listener: StateListener): () => void {
    this.stateListeners.add(listener);
    return () => this.stateListeners.delete(listener);
  }

  on(event: string, handler: Handler): void {
    let set = this.handlers.get(event);
    if (!set) this.handlers.set(event, (set = new Set()));
    set.add(handler);
  }

  off(event: string, handler: Handler): void {
    this.handlers.get(event)?.delete(handler);
  }

  replayEnvelope(envelope: SocketEnvelope): Promise<void> {
    return this.deliver(envelope);
  }

  protected emitLogin(): void {
    if (!this.remembered) return;
    this.emit('auth:login', {
      tokenId: this.remembered.auth.tokenId,
      tenantId: this.remembered.tenantId,
      deviceId: deviceIdOf(this.remembered.auth.deviceData),
    });
  }

  /** Calls every handler in order; answers when the asynchronous ones settled (their failures are logged). */
  protected fire(event: string, ...args: unknown[]): Promise<void> {
    const pending: Promise<unknown>[] = [];
    const failed = (error: unknown) => console.error('[Socket] handler failed', event, error);
    for (const handler of [...(this.handlers.get(event) ?? [])]) {
      try {
        const result = handler(...args);
        if (result instanceof Promise) pending.push(result.catch(failed));
      } catch (error) {
        failed(error);
      }
    }
    return pending.length === 0 ? Promise.resolve() : Promise.all(pending).then(() => undefined);
  }

  protected deliver(envelope: SocketEnvelope): Promise<void> {
    const handled = [this.fire(SOCKET_MESSAGE, envelope)];
    if (isForceOffline(envelope)) handled.push(this.fire(SOCKET_FORCE_OFFLINE, envelope));
    return Promise.all(handled).then(() => undefined);
  }

  protected setState(current: ConnectionState, extra: { reason?: string; attempt?: number } = {}): void {
    if (current === this.state) return;
    const change: ConnectionStateChange = { current, previous: this.state, ...extra };
    this.state = current;
    for (const listener of [...this.stateListeners]) listener(change);
  }
}

function deviceIdOf(deviceData: unknown): string | undefined {
  if (typeof deviceData === 'object' && deviceData !== null) {
    const id = (deviceData as Record<string, unknown>).uniqueId;
    if (typeof id === 'string') return id;
  }
  return undefined;
}

const errorReason = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

export class SocketSession extends SessionBase {
  private socket: Socket | null = null;

  constructor(private readonly endpoint: SocketEndpoint) {
    super();
  }

  connect(options: ConnectOptions = {}): void {
    if (this.socket && !options.forceNew) return;
    if (!this.endpoint.socketUrl) throw new Error(`未配置 Socket 地址（${this.endpoint.urlSettingName}）`);
    if (options.forceNew && this.socket) this.dropSocket();

    const query = options.auth
      ? {
          args: JSON.stringify({ key: options.auth.key, appToken: options.auth.appToken, enableAck: true }),
          deviceData: JSON.stringify(options.auth.deviceData),
        }
      : undefined;
    const socket = io(this.endpoint.socketUrl, {
      query,
      transports: ['websocket', 'polling'],
      path: this.endpoint.socketPath,
      forceNew: Boolean(options.forceNew),
      reconnection: true,
      reconnectionDelay: 5000,
      reconnectionDelayMax: 30000,
      reconnectionAttempts: 10,
      timeout: 30000,
    });
    this.socket = socket;
    this.setState(this.state === 'reconnecting' ? 'reconnecting' : 'connecting');
    this.bind(socket);
  }

  disconnect(): void {
    this.dropSocket();
    this.setState('disconnected');
  }

  emit(event: string, ...args: unknown[]): void {
    this.socket?.emit(event, ...args);
  }

  override on(event: string, handler: Handler): void {
    super.on(event, handler);
    if (!LOCAL_EVENTS.has(event)) this.socket?.on(event, handler);
  }

  override off(event: string, handler: Handler): void {
    super.off(event, handler);
    this.socket?.off(event, handler);
  }

  private dropSocket(): void {
    if (!this.socket) return;
    this.socket.io.removeAllListeners();
    this.socket.removeAllListeners();
    this.socket.disconnect();
    this.socket = null;
  }

  private bind(socket: Socket): void {
    socket.on('connect', () => this.setState('connected'));
    socket.on('disconnect', (reason) => this.setState('disconnected', { reason: String(reason) }));
    socket.on('connect_error', (error) => this.setState('error', { reason: errorReason(error, 'connect_error') }));
    socket.on('auth:error', (payload: unknown) =>
      this.setState('error', { reason: typeof payload === 'string' ? payload : JSON.stringify(payload) }),
    );
    socket.io.on('reconnect_attempt', (attempt) => this.setState('reconnecting', { attempt }));
    socket.io.on('reconnect', () => {
      this.setState('connected');
      this.emitLogin();
    });
    socket.io.on('reconnect_failed', () => this.setState('error', { reason: 'reconnect_failed' }));
    socket.io.on('reconnect_error', (error) => this.setState('error', { reason: errorReason(error, 'reconnect_error') }));
    socket.on('message', (data: unknown, ack?: (ack: EnvelopeAck) => void) => {
      const callback = typeof ack === 'function' ? ack : undefined;
      const envelope = parseEnvelope(data, callback);
      if (envelope) {
        void this.deliver(envelope);
        return;
      }
      // Acknowledged on receipt all the same: unacknowledged, the server would keep it and push it again at every start.
      callback?.({ name: pushedName(data), ack: true, action: 'received' });
      console.warn(`[Socket] malformed push dropped: ${malformedKind(data)}`);
    });
    for (const [event, set] of this.handlers) {
      if (LOCAL_EVENTS.has(event)) continue;
      for (const handler of set) socket.on(event, handler);
    }
  }
}

/** The session of the data modes without a backend: same methods and local events, no network. */
export class LocalSocketSession extends SessionBase {
  private connected = false;

  connect(): void {
    if (this.connected) return;
    this.setState('connecting');
    this.connected = true;
    this.setState('connected');
    void this.fire('connect');
  }

  disconnect(): void {
    if (!this.connected) return;
    this.connected = false;
    this.setState('disconnected', { reason: 'mock_disconnect' });
    void this.fire('disconnect', 'mock_disconnect');
  }

  override manualReconnect(): void {
    if (!this.remembered) return;
    this.connected = false;
    super.manualReconnect();
  }

  emit(event: string, ...args: unknown[]): void {
    const payload = args[0] as { roomId?: string } | undefined;
    if (event === 'auth:login') void this.fire('auth:ok');
    else if (event === 'chat:room:join') void this.fire('chat:room:joined', { roomId: payload?.roomId });
    else if (event === 'chat:room:leave') void this.fire('chat:room:left', { roomId: payload?.roomId });
  }
}
