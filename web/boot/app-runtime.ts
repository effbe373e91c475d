// One page runtime: console mirror, error handlers, developer menu and hotkeys, log snapshot.
// The page has a single instance of it (see runtime.ts); tests build their own with doubles.

import { createConsoleMirror, type ConsoleLike, type ConsoleMirror } from './console-mirror';
import { openDevtools, registerDevtoolsContextMenu, registerDevtoolsHotkeys } from './devtools';
import { registerGlobalErrorHandlers } from './error-handlers';
import { assembleSnapshot, formatEntries, readBackendTail } from './log-snapshot';
import type { ShellBridge } from '@/shell/shell';

export interface AppRuntimeOptions {
  bridge: ShellBridge;
  isDesktopShell: () => boolean;
  window?: Window;
  console?: ConsoleLike;
  now?: () => number;
}

export interface AppRuntime {
  mirror: ConsoleMirror;
  installConsoleLogger(): void;
  registerGlobalErrorHandlers(): void;
  registerDevtoolsContextMenu(): void;
  registerDevtoolsHotkeys(): void;
  initAppRuntime(): void;
  collectLogSnapshot(): Promise<string>;
  openDevtools(): Promise<void>;
}

/** Runs `install` the first time only. */
function once(install: () => void): () => void {
  let done = false;
  return () => {
    if (done) return;
    done = true;
    install();
  };
}

export function createAppRuntime(options: AppRuntimeOptions): AppRuntime {
  const win = options.window ?? (typeof window === 'undefined' ? undefined : window);
  const { bridge, isDesktopShell } = options;
  const mirror = createConsoleMirror({
    console: options.console ?? console,
    invoke: bridge.invoke,
    isDesktopShell,
    now: options.now,
  });

  const runtime: AppRuntime = {
    mirror,
    installConsoleLogger: once(() => mirror.install()),
    registerGlobalErrorHandlers: once(() => {
      if (win) registerGlobalErrorHandlers(win, mirror);
    }),
    registerDevtoolsContextMenu: once(() => {
      if (isDesktopShell() && win?.document) registerDevtoolsContextMenu(win.document, bridge);
    }),
    registerDevtoolsHotkeys: once(() => {
      if (isDesktopShell() && win) registerDevtoolsHotkeys(win, bridge);
    }),
    initAppRuntime() {
      runtime.installConsoleLogger();
      runtime.registerGlobalErrorHandlers();
      runtime.registerDevtoolsContextMenu();
      runtime.registerDevtoolsHotkeys();
    },
    async collectLogSnapshot() {
      const frontend = formatEntries(mirror.entries());
      const backend = isDesktopShell() ? await readBackendTail(bridge.invoke) : '';
      return assembleSnapshot(frontend, backend);
    },
    openDevtools: () => openDevtools(bridge),
  };
  return runtime;
}
