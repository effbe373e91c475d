// The boot of the workspace page: logging and developer tools, the auth session, the data layer,
// then the router; afterwards the background work. Each step comes from the dependency record so
// that any of them can be replaced.

import '@/assets/styles/app.css';
import '@/data/local/chat/automation-hook';
import type { ReactElement } from 'react';
import { flushSync } from 'react-dom';
import type { Root } from 'react-dom/client';
import { underAutomation } from '@/shell/automation-hooks';
import { AppProviders } from '@/boot/app-providers';
import { defaultBootDependencies, type BootDependencies } from './dependencies';
import { errorText } from '@/boot/error-text';
import { InitFailureScreen } from '@/boot/init-failure-screen';
import { BOOT_LOADING_MESSAGE, LoadingScreen } from '@/boot/loading-screen';

export const BOOT_FAILURE_MESSAGE = '應用初始化失敗';
/** Performance mark set when the router is on screen; read by the page-load figures. */
export const ROUTER_MOUNTED_MARK = 'kova:router-mounted';

export function describeFailure(error: unknown): string {
  if (error instanceof Error) return errorText(error);
  return String(error);
}

function show(root: Root, element: ReactElement): void {
  flushSync(() => root.render(element));
}

function showRouter(root: Root, deps: BootDependencies): void {
  const { router: Router, SessionLifecycleWatcher } = deps;
  show(
    root,
    <AppProviders SessionLifecycleWatcher={SessionLifecycleWatcher}>
      <Router />
    </AppProviders>,
  );
  performance.mark(ROUTER_MOUNTED_MARK);
}

async function preloadStickers(deps: BootDependencies): Promise<void> {
  const packages = await deps.loadStickerPackages();
  for (const pkg of packages) await deps.preloadStickerPackage(pkg);
}

/** Starts the background work without waiting for it; each task handles its own failure. */
function startBackgroundWork(deps: BootDependencies, authenticated: boolean): void {
  const later = (task: () => unknown): Promise<unknown> => Promise.resolve().then(task);
  void later(deps.initSocket).catch(() => undefined);
  if (authenticated) {
    void later(() => preloadStickers(deps)).catch((error: unknown) =>
      console.warn('[Bootstrap] 貼圖包初始化失敗，沿用聊天室按需載入', error),
    );
    void later(deps.checkVersionOnStartup).catch(() => undefined);
  }
  void later(deps.syncCrmData).catch((error: unknown) => console.warn('[Bootstrap] CRM 增量同步失敗，沿用本地快取', error));
}

/** Resolves once the first screen (router or failure screen) is rendered. */
export async function bootstrapApp(root: Root, deps: BootDependencies = defaultBootDependencies): Promise<void> {
  deps.initAppRuntime();
  // Only a page driven by WebDriver loads the hooks; everyone else never fetches their code.
  if (underAutomation()) void import('@/workspace/chat/automation').then((m) => m.installChatAutomationHooks());
  if (underAutomation()) void import('@/desktop/automation').then((m) => m.installDesktopAutomationHooks());
  show(root, <LoadingScreen message={BOOT_LOADING_MESSAGE} />);

  let authenticated: boolean;
  try {
    await deps.initAuth();
    if (!(await deps.validateAuthSession())) {
      // The held token was refused and the session is gone: the router leads to the login page.
      await deps.initDataLayer();
      showRouter(root, deps);
      return;
    }
    await deps.hydrateAuthContext();
    await deps.initDataLayer();
    const session = await deps.getStoredSession();
    const token = deps.getAuthToken();
    if (session?.token && session.token === token) {
      await deps.prepareSessionDataLayer(session);
      await deps.setAccountBadge(session);
    }
    authenticated = deps.isAuthenticated();
    showRouter(root, deps);
  } catch (error) {
    show(
      root,
      <InitFailureScreen
        message={BOOT_FAILURE_MESSAGE}
        details={describeFailure(error)}
        onRetry={deps.reloadPage}
        collectLogSnapshot={deps.collectLogSnapshot}
        openDevtools={deps.openDevtools}
      />,
    );
    return;
  }
  startBackgroundWork(deps, authenticated);
}
