// The page's one runtime instance and the functions other modules import from the boot.

import { createAppRuntime } from './app-runtime';
import { isDesktopShell } from '@/shell/shell';
import { desktopShellBridge } from '@/shell/shell-bridge';

export const appRuntime = createAppRuntime({ bridge: desktopShellBridge, isDesktopShell: () => isDesktopShell() });

export const initAppRuntime = (): void => appRuntime.initAppRuntime();
export const collectLogSnapshot = (): Promise<string> => appRuntime.collectLogSnapshot();
