// Authenticates the page's socket session from the login state after login or boot.
import { readAuthSnapshot } from '../authSnapshot';
import { forceLogout } from '../tokenGuard';
import { SOCKET_FORCE_OFFLINE, type SocketSessionApi } from './socket-session';

/** Installed by the data layer at start-up. */
export interface SocketSessionHooks {
  initDomainSync?: () => void;
  initRecoveryCoordinator?: () => void;
}

export interface ConnectSocketDeps {
  session: SocketSessionApi;
  getDeviceData(): Promise<unknown>;
  startTaskRealtimeSync?: () => void;
}

let hooks: SocketSessionHooks = {};
let deps: ConnectSocketDeps | null = null;
let forceOfflineBound = false;
let recoveryStarted = false;
let domainSyncStarted = false;

export function setSocketSessionHooks(next: SocketSessionHooks): void {
  hooks = { ...hooks, ...next };
}

export function setConnectSocketDeps(next: ConnectSocketDeps): void {
  deps = next;
}

export function getSocketSession(): SocketSessionApi | null {
  return deps?.session ?? null;
}

export async function connectSocket(): Promise<boolean> {
  if (!deps) return false;
  const state = readAuthSnapshot();
  const tenantId = state.currentTenantId?.trim() ?? '';
  const key = state.accountKey ?? '';
  const token = state.token?.trim() ?? '';
  if (!state.isAuthenticated || !token || !tenantId || !key) return false;

  if (!forceOfflineBound) {
    forceOfflineBound = true;
    deps.session.on(SOCKET_FORCE_OFFLINE, () => void forceLogout());
  }
  if (!recoveryStarted) {
    recoveryStarted = true;
    hooks.initRecoveryCoordinator?.();
  }
  if (!domainSyncStarted) {
    domainSyncStarted = true;
    hooks.initDomainSync?.();
  }
  const deviceData = await deps.getDeviceData();
  deps.session.connectAuthenticated({
    forceNew: true,
    auth: { key, appToken: '', tokenId: token, deviceData },
    tenantId,
  });
  deps.startTaskRealtimeSync?.();
  return true;
}
