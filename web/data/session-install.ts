// Wires the session layer into the page: token vault, transport hooks, the socket session, the
// auth repository behind the login screens, and the boot steps that restore a session.
import { isDesktopShell } from '@/shell/shell';
import { accountDbClient, bindCurrentAccount, currentAccountOf, getDbClient, setActiveAccountDb } from '@/data/database';
import { getCurrentTenantId, installSessionViewSource } from '@/data/records/currentContext';
import { installSessionScopeSource } from '@/data/sync/session-pin';
import { prepareSessionDataLayer } from '@/data/session-data-layer';
import { invoke } from '@/framework';
import { appConfig, writeAppEnvOverride, type AppEnv } from '@/transport/appConfig';
import { installAuthSnapshotSource } from '@/transport/authSnapshot';
import { buildSettings, qrLoginKey, setting } from '@/transport/buildSettings';
import { checkToken } from '@/transport/checkToken';
import { getDefaultDeviceData } from '@/transport/deviceData';
import { installForceLogoutHandler } from '@/transport/tokenGuard';
import { connectSocket, getSocketSession, setConnectSocketDeps } from '@/transport/socket/connect-socket';
import { armNextSocketRecoveryAsCleanOnly } from '@/transport/socket/recovery';
import { acknowledge, type SocketEnvelope } from '@/transport/socket/envelope';
import { LocalSocketSession, SOCKET_MESSAGE, SocketSession } from '@/transport/socket/socket-session';
import { preloadStickerPackages } from '@/data/stickers';
import { authApi } from '@/auth/auth-api';
import { hydrateAuthContext, initAuth, validateAuthSession } from '@/auth/auth-boot';
import { SqliteAuthRepository } from '@/auth/auth-repository';
import { configureTokenVault, useAuthStore } from '@/auth/auth-store';
import { BffAuthRepository } from '@/auth/bff-auth-repository';
import { completeLogin, setCompleteLoginDeps } from '@/auth/complete-login';
import { forceLogout, setForceLogoutHooks } from '@/auth/force-logout';
import { setLoginServices } from '@/auth/login-services';
import { buildQrLoginUrl } from '@/auth/qr-login-url';
import type { AuthSession } from '@/auth/records';
import { useTenantContextStore } from '@/auth/tenant-context-store';
import { memoryOnlyVault, nativeKeepsSessions, nativeTokenVault } from '@/auth/token-vault';

/** The session the stores hold now, as the repository's tenant and profile calls need it. */
function sessionFromStore(): AuthSession | null {
  const s = useAuthStore.getState();
  if (!s.user || !s.token || !s.authContext) return null;
  return { user: s.user, token: s.token, isNewUser: s.isNewUser ?? false, auth: s.authContext, tenant: s.tenantContext ?? undefined };
}

/** The web application's origin, behind the links that QR codes carry. */
export function webOrigin(): string {
  return setting(buildSettings, 'VITE_KOVA_WEB_ORIGIN') ?? new URL(appConfig.apiBaseUrl).origin;
}

function qrUrl(onceToken: string): string {
  const key = qrLoginKey();
  if (!key) throw new Error('VITE_KOVA_QR_LOGIN_KEY is not set');
  return buildQrLoginUrl(onceToken, webOrigin(), key);
}

/**
 * The session a profile update is for: during a new account's registration, the one its code
 * verification opened (never the remembered account the page may still hold); else the signed-in one.
 */
async function profileSession(repo: SqliteAuthRepository): Promise<AuthSession | null> {
  const s = useAuthStore.getState();
  if (!s.tempToken) return sessionFromStore();
  return s.user?.id ? repo.getRegistrationSession(s.user.id, s.tempToken) : null;
}

let repository: SqliteAuthRepository | null = null;

export function authRepository(): SqliteAuthRepository {
  if (!repository) throw new Error('the session layer is not installed');
  return repository;
}

export function installSessionLayer(): SqliteAuthRepository {
  if (repository) return repository;
  const vault = isDesktopShell() ? nativeTokenVault(invoke) : memoryOnlyVault;
  configureTokenVault(vault);
  installAuthSnapshotSource(() => {
    const s = useAuthStore.getState();
    const account = s.authContext?.account;
    return {
      isAuthenticated: s.isAuthenticated,
      token: s.token,
      currentTenantId: s.tenantContext?.currentTenantId ?? null,
      accountKey: account?.onlineId || account?.id || null,
    };
  });
  bindCurrentAccount(() => currentAccountOf(useAuthStore.getState()));
  installSessionViewSource(() => {
    const s = useAuthStore.getState();
    return {
      tenantContext: useTenantContextStore.getState().context,
      authTenantContext: s.tenantContext,
      user: s.user,
      account: s.authContext?.account ?? null,
    };
  });
  // Synchronisation runs are pinned to this: account, team and data mode of the session they started in.
  installSessionScopeSource(() => ({
    accountId: currentAccountOf(useAuthStore.getState()),
    tenantId: getCurrentTenantId() || null,
    dataProfile: appConfig.dataMode,
  }));
  installForceLogoutHandler(forceLogout);

  const session =
    appConfig.dataMode === 'real'
      ? new SocketSession({ socketUrl: appConfig.socketUrl, socketPath: appConfig.socketPath, urlSettingName: 'VITE_KOVA_SOCKET_URL' })
      : new LocalSocketSession();
  setConnectSocketDeps({ session, getDeviceData: () => getDefaultDeviceData() });
  // Every envelope the page takes is acknowledged on receipt, so the server does not keep it for
  // offline replay; consumers that acknowledge again send nothing more.
  session.on(SOCKET_MESSAGE, (envelope) => acknowledge(envelope as SocketEnvelope));
  setForceLogoutHooks({ disconnectSocket: () => getSocketSession()?.disconnect() });

  repository = new SqliteAuthRepository(new BffAuthRepository(authApi, sessionFromStore), {
    db: (accountId) => (accountId === undefined ? getDbClient() : accountDbClient(accountId)),
    switchAccountDb: setActiveAccountDb,
    vault,
  });
  const repo = repository;
  setCompleteLoginDeps({
    saveSession: (s) => repo.persistSession(s),
    prepareSessionDataLayer,
    connectSocket,
    armNextRecoveryAsCleanOnly: armNextSocketRecoveryAsCleanOnly,
    // Warmed in the background: the login is complete without it, and the chat loads packages on demand.
    initStickerPackages: async () => {
      void preloadStickerPackages().catch((error: unknown) => console.warn('[auth] sticker packages failed', error));
    },
  });
  setLoginServices({
    requestQrCodeLogin: () => repo.requestQrCodeLogin(),
    loginWithQrCode: (t) => repo.loginWithQrCode(t),
    checkRememberMeKova: () => repo.checkRememberMeKova(),
    loginWithAutoKova: (r) => repo.loginWithAutoKova(r),
    requestOtp: (n) => repo.requestOtp(n),
    verifyOtp: (r) => repo.verifyOtp(r),
    updateProfile: async (name, file) => repo.updateProfile(name, file, await profileSession(repo)),
    completeLogin,
    sessionKept: isDesktopShell() ? () => nativeKeepsSessions(invoke) : async () => false,
    qrLoginUrl: qrUrl,
    currentEnvironment: () => appConfig.appEnv,
    switchAppEnvironment: (env: AppEnv) => {
      useAuthStore.getState().clearSession();
      writeAppEnvOverride(env);
      window.location.reload();
    },
    enablePhoneLogin: appConfig.enablePhoneLogin,
    describeEndpoint: () => `env=${appConfig.appEnv} graphql=${appConfig.bffBaseUrl}`,
  });
  return repository;
}

/** The boot's session steps. */
export const sessionBootSteps = {
  initAuth: async () => {
    installSessionLayer();
    await initAuth();
  },
  validateAuthSession: () => validateAuthSession({ checkToken }),
  hydrateAuthContext: () =>
    hydrateAuthContext({
      checkToken,
      getStoredSession: () => authRepository().getStoredSession(),
      listTenantRelations: () => authRepository().listTenantRelations(),
      saveSession: (s) => authRepository().persistSession(s),
    }),
  getStoredSession: () => authRepository().getStoredSession(),
  getAuthToken: () => useAuthStore.getState().token,
  isAuthenticated: () => useAuthStore.getState().isAuthenticated,
  initSocket: async () => {
    try {
      await connectSocket();
    } catch (error) {
      console.error('[Socket] 啟動連線失敗', error);
    }
  },
};
