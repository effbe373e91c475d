// The desktop shell's bridge as the page's production code uses it.

import { currentWindow, invoke } from '@/framework';
import type { ShellBridge } from './shell';

export const desktopShellBridge: ShellBridge = {
  invoke: (command, args) => invoke(command, args),
  // The shell offers no native context menus to its pages; the boot then opens the developer
  // tools on a right click instead.
  createContextMenu: () => Promise.reject(new Error('native context menus are not available in this shell')),
  openDevtools: async () => {
    await currentWindow.toggleDevtools();
  },
};
