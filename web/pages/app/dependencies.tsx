// The boot's dependency record: every step by name, replaceable one by one.

import type { ComponentType } from 'react';
import { sessionBootSteps } from '@/data/session-install';
import type { AuthSession } from '@/auth/records';
import { SessionLifecycleWatcher } from '@/auth/SessionLifecycleWatcher';
import { useAuthStore } from '@/auth/auth-store';
import { activeDbClient } from '@/data/database';
import { dataClient, initializeDataClient } from '@/data/data-client';
import { getAvatarBase64 } from '@/data/backend-api/tenant/people';
import { installAccountBadgeSync, prepareSessionDataLayer } from '@/data/session-data-layer';
import { getStickerPackage, listStickerPackages, type StickerPackage } from '@/data/stickers';
import { syncCrmData } from '@/data/sync/crm-sync';
import { syncAccountBadgeUnreadFromSession } from '@/desktop/unread/account-badge-sync';
import { pageUpdateChecker } from '@/desktop/update/update-checker';
import { appConfig } from '@/transport/appConfig';
import { AppRouter } from './AppRouter';
import { installAvatarSource } from '@/ui/use-avatar-url';
import { installChatStore } from '@/workspace/chat/install';
import { appRuntime } from '@/boot/runtime';

type Awaitable<T> = T | Promise<T>;

/** What the boot reads of the stored session; the auth module's session record has more. */
export interface BootSession {
  token?: string | null;
}

export interface BootDependencies {
  initAppRuntime(): void;
  /** Rehydrates the stored auth session store. */
  initAuth(): Awaitable<void>;
  /** True when no token is held or the held one is valid; false after a forced logout. */
  validateAuthSession(): Awaitable<boolean>;
  hydrateAuthContext(): Awaitable<void>;
  /** Creates the data client facade. */
  initDataLayer(): Awaitable<void>;
  /** The session stored by the data client. */
  getStoredSession(): Awaitable<BootSession | null>;
  /** The token held by the auth store. */
  getAuthToken(): string | null;
  prepareSessionDataLayer(session: BootSession): Awaitable<void>;
  /** Sets the account badge from the session's team list. */
  setAccountBadge(session: BootSession): Awaitable<void>;
  isAuthenticated(): boolean;
  initSocket(): Awaitable<void>;
  loadStickerPackages(): Awaitable<readonly unknown[]>;
  preloadStickerPackage(pkg: unknown): Awaitable<void>;
  checkVersionOnStartup(): Awaitable<void>;
  syncCrmData(): Awaitable<void>;
  router: ComponentType;
  SessionLifecycleWatcher: ComponentType;
  collectLogSnapshot(): Promise<string>;
  openDevtools(): Promise<void>;
  reloadPage(): void;
}

const updateSteps = {
  checkVersionOnStartup: () => pageUpdateChecker.checkAndPromptOnStartup(),
} satisfies Partial<BootDependencies>;

// The sticker catalogue is warmed in the background; a package whose stickers fail to load is loaded again
// when the chat needs it.
const stickerSteps = {
  loadStickerPackages: () => listStickerPackages(),
  preloadStickerPackage: (pkg) => getStickerPackage((pkg as StickerPackage).id).then(
    () => undefined,
    () => undefined,
  ),
} satisfies Partial<BootDependencies>;

const sessionSteps = {
  ...sessionBootSteps,
  // The chat store reads the facade's chat, CRM and auth members from here on.
  initDataLayer: () => initializeDataClient().then(() => installChatStore(() => dataClient)),
  // Boot hands over the session it read from the account database (the full record, not only its token).
  prepareSessionDataLayer: (session) => prepareSessionDataLayer(session as AuthSession),
  // Only the backend has changes to bring in, and only for a signed-in session (a page load is never signed
  // in; the sign-in's synchronisation brings the customers then).
  syncCrmData: () => (appConfig.dataMode === 'real' && useAuthStore.getState().isAuthenticated ? syncCrmData(activeDbClient) : undefined),
  setAccountBadge: () =>
    syncAccountBadgeUnreadFromSession({ tenant: useAuthStore.getState().tenantContext ?? undefined }).then(() => undefined),
  router: AppRouter,
  SessionLifecycleWatcher,
} satisfies Partial<BootDependencies>;

// Lower layers that call up into the screens or the backend take those calls from here, before anything
// on screen or in the session needs them.
function installUpwardCalls(): void {
  installAvatarSource(getAvatarBase64);
  installAccountBadgeSync(syncAccountBadgeUnreadFromSession);
}

export const defaultBootDependencies: BootDependencies = {
  ...updateSteps,
  ...stickerSteps,
  ...sessionSteps,
  initAppRuntime: () => {
    installUpwardCalls();
    appRuntime.initAppRuntime();
  },
  collectLogSnapshot: () => appRuntime.collectLogSnapshot(),
  openDevtools: () => appRuntime.openDevtools(),
  reloadPage: () => window.location.reload(),
};
