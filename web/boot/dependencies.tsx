// The boot's dependency record: every step by name, replaceable one by one.

import type { ComponentType } from 'react';
import { appRuntime } from './runtime';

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

function PendingRouter() {
  return <main className="h-full w-full" data-testid="app-router" />;
}

function NoSessionWatcher() {
  return null;
}

// Steps whose modules are not part of the page yet: they behave as a machine with no stored
// session, so the page still boots to its router.
const pendingSteps = {
  initAuth: () => undefined,
  validateAuthSession: () => true,
  hydrateAuthContext: () => undefined,
  initDataLayer: () => undefined,
  getStoredSession: () => null,
  getAuthToken: () => null,
  prepareSessionDataLayer: () => undefined,
  setAccountBadge: () => undefined,
  isAuthenticated: () => false,
  initSocket: () => undefined,
  loadStickerPackages: () => [],
  preloadStickerPackage: () => undefined,
  checkVersionOnStartup: () => undefined,
  syncCrmData: () => undefined,
  router: PendingRouter,
  SessionLifecycleWatcher: NoSessionWatcher,
} satisfies Partial<BootDependencies>;

export const defaultBootDependencies: BootDependencies = {
  ...pendingSteps,
  initAppRuntime: () => appRuntime.initAppRuntime(),
  collectLogSnapshot: () => appRuntime.collectLogSnapshot(),
  openDevtools: () => appRuntime.openDevtools(),
  reloadPage: () => window.location.reload(),
};
