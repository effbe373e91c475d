import { act, fireEvent, screen, within } from '@testing-library/react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { bootstrapApp } from './bootstrap-app';
import type { BootDependencies, BootSession } from './dependencies';

interface Scenario {
  name: string;
  heldToken: string | null;
  tokenValid?: boolean;
  storedSession?: BootSession | null;
  failingStep?: keyof BootDependencies;
  failingJobs?: (keyof BootDependencies)[];
  steps: string[];
  jobs: string[];
  screen: 'router' | 'failure';
  warnings?: string[];
}

const boom = new Error('database could not be opened');

const scenarios: Scenario[] = [
  {
    name: 'no session',
    heldToken: null,
    storedSession: null,
    steps: ['initAppRuntime', 'loading', 'initAuth', 'validateAuthSession', 'hydrateAuthContext', 'initDataLayer', 'getStoredSession', 'getAuthToken', 'isAuthenticated', 'router'],
    jobs: ['initSocket', 'syncCrmData'],
    screen: 'router',
  },
  {
    name: 'valid session',
    heldToken: 't-1',
    storedSession: { token: 't-1' },
    steps: ['initAppRuntime', 'loading', 'initAuth', 'validateAuthSession', 'hydrateAuthContext', 'initDataLayer', 'getStoredSession', 'getAuthToken', 'prepareSessionDataLayer', 'setAccountBadge', 'isAuthenticated', 'router'],
    jobs: ['initSocket', 'loadStickerPackages', 'preloadStickerPackage:a', 'preloadStickerPackage:b', 'checkVersionOnStartup', 'syncCrmData'],
    screen: 'router',
  },
  {
    name: 'stored session of another token',
    heldToken: 't-2',
    storedSession: { token: 't-1' },
    steps: ['initAppRuntime', 'loading', 'initAuth', 'validateAuthSession', 'hydrateAuthContext', 'initDataLayer', 'getStoredSession', 'getAuthToken', 'isAuthenticated', 'router'],
    jobs: ['initSocket', 'loadStickerPackages', 'preloadStickerPackage:a', 'preloadStickerPackage:b', 'checkVersionOnStartup', 'syncCrmData'],
    screen: 'router',
  },
  {
    name: 'held token refused',
    heldToken: 't-1',
    tokenValid: false,
    steps: ['initAppRuntime', 'loading', 'initAuth', 'validateAuthSession', 'initDataLayer', 'router'],
    jobs: [],
    screen: 'router',
  },
  {
    name: 'a step that throws',
    heldToken: 't-1',
    storedSession: { token: 't-1' },
    failingStep: 'prepareSessionDataLayer',
    steps: ['initAppRuntime', 'loading', 'initAuth', 'validateAuthSession', 'hydrateAuthContext', 'initDataLayer', 'getStoredSession', 'getAuthToken', 'prepareSessionDataLayer'],
    jobs: [],
    screen: 'failure',
  },
  {
    name: 'background jobs that fail',
    heldToken: 't-1',
    storedSession: { token: 't-1' },
    failingJobs: ['initSocket', 'loadStickerPackages', 'checkVersionOnStartup', 'syncCrmData'],
    steps: ['initAppRuntime', 'loading', 'initAuth', 'validateAuthSession', 'hydrateAuthContext', 'initDataLayer', 'getStoredSession', 'getAuthToken', 'prepareSessionDataLayer', 'setAccountBadge', 'isAuthenticated', 'router'],
    jobs: ['initSocket', 'loadStickerPackages', 'checkVersionOnStartup', 'syncCrmData'],
    screen: 'router',
    warnings: ['[Bootstrap] 貼圖包初始化失敗，沿用聊天室按需載入', '[Bootstrap] CRM 增量同步失敗，沿用本地快取'],
  },
];

const JOBS = new Set(['initSocket', 'loadStickerPackages', 'preloadStickerPackage', 'checkVersionOnStartup', 'syncCrmData']);

function fakeDependencies(scenario: Scenario, container: HTMLElement) {
  const steps: string[] = [];
  const jobs: string[] = [];
  const reloadPage = vi.fn();
  const step =
    <T,>(name: keyof BootDependencies, value: T) =>
    (...args: unknown[]): T => {
      const label = name === 'preloadStickerPackage' ? `${name}:${String(args[0])}` : name;
      (JOBS.has(name) ? jobs : steps).push(label);
      if (name === 'initAuth' && container.textContent?.includes('正在初始化數據層...')) steps.splice(-1, 0, 'loading');
      if (scenario.failingStep === name) throw boom;
      if (scenario.failingJobs?.includes(name)) return Promise.reject(new Error(`${name} failed`)) as T;
      return value;
    };
  function Router() {
    steps.push('router');
    return <div data-testid="router">router</div>;
  }
  const deps: BootDependencies = {
    initAppRuntime: step('initAppRuntime', undefined),
    initAuth: step('initAuth', Promise.resolve()),
    validateAuthSession: step('validateAuthSession', Promise.resolve(scenario.tokenValid ?? true)),
    hydrateAuthContext: step('hydrateAuthContext', Promise.resolve()),
    initDataLayer: step('initDataLayer', Promise.resolve()),
    getStoredSession: step('getStoredSession', Promise.resolve(scenario.storedSession ?? null)),
    getAuthToken: step('getAuthToken', scenario.heldToken),
    prepareSessionDataLayer: step('prepareSessionDataLayer', Promise.resolve()),
    setAccountBadge: step('setAccountBadge', undefined),
    isAuthenticated: step('isAuthenticated', scenario.heldToken !== null),
    initSocket: step('initSocket', Promise.resolve()),
    loadStickerPackages: step('loadStickerPackages', Promise.resolve(['a', 'b'])),
    preloadStickerPackage: step('preloadStickerPackage', Promise.resolve()),
    checkVersionOnStartup: step('checkVersionOnStartup', Promise.resolve()),
    syncCrmData: step('syncCrmData', Promise.resolve()),
    router: Router,
    SessionLifecycleWatcher: () => null,
    collectLogSnapshot: () => Promise.resolve('2026-12-16T05:00:00.000Z [error] boot failed\n=== tail ==='),
    openDevtools: () => Promise.resolve(),
    reloadPage,
  };
  return { deps, steps, jobs, reloadPage };
}

describe('bootstrapApp', () => {
  let container: HTMLElement;
  let warn: MockInstance<Console["warn"]>;

  beforeEach(() => {
    container = document.createElement('div');
    document.body.appendChild(container);
    warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });
  afterEach(() => {
    container.remove();
    warn.mockRestore();
  });

  it.each(scenarios)('$name', async (scenario) => {
    const { deps, steps, jobs, reloadPage } = fakeDependencies(scenario, container);
    const root = createRoot(container);
    await act(() => bootstrapApp(root, deps));
    await act(() => new Promise((resolve) => setTimeout(resolve, 0))); // let the background tasks run

    expect(steps).toEqual(scenario.steps);
    // the background tasks run concurrently: which ones started matters, not their interleaving
    expect([...jobs].sort()).toEqual([...scenario.jobs].sort());
    if (jobs.includes('preloadStickerPackage:a')) expect(jobs.indexOf('loadStickerPackages')).toBeLessThan(jobs.indexOf('preloadStickerPackage:a'));
    expect(warn.mock.calls.map((call) => call[0])).toEqual(scenario.warnings ?? []);

    const view = within(container);
    if (scenario.screen === 'router') {
      expect(view.getByTestId('router')).toBeInTheDocument();
      expect(view.queryByText('應用初始化失敗')).toBeNull();
    } else {
      expect(view.queryByTestId('router')).toBeNull();
      expect(view.getByRole('heading', { name: '應用初始化失敗' })).toBeInTheDocument();
      expect(container.textContent).toContain(boom.stack!.split('\n')[0]!);
      fireEvent.click(view.getByRole('button', { name: '重試' }));
      expect(reloadPage).toHaveBeenCalledTimes(1);
      fireEvent.click(view.getByRole('button', { name: '查看詳細錯誤' }));
      expect(await screen.findByText('日誌快照')).toBeInTheDocument();
      expect(view.getByTestId('init-failure-log-snapshot').textContent).toContain('[error] boot failed');
    }
    act(() => root.unmount());
  });

  it.each([
    ['an error without a stack', Object.assign(new Error('no stack here'), { stack: '' }), 'no stack here'],
    ['a thrown text', 'plain text failure', 'plain text failure'],
    ['a thrown object', { code: 7 }, '[object Object]'],
  ])('shows %s as the failure details', async (_name, thrown, shown) => {
    const { deps } = fakeDependencies({ name: '', heldToken: null, steps: [], jobs: [], screen: 'failure' }, container);
    deps.initDataLayer = () => Promise.reject(thrown);
    const root = createRoot(container);
    await act(() => bootstrapApp(root, deps));
    expect(within(container).getByText(shown)).toBeInTheDocument();
    act(() => root.unmount());
  });
});
