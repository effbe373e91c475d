// The desktop shell's bridge as the page's production code uses it.

import { createMenu, currentWindow, invoke } from '@/framework';
import type { ShellBridge } from './shell';

export const desktopShellBridge: ShellBridge = {
  invoke: (command, args) => invoke(command, args),
  createContextMenu: (items) =>
    createMenu(items.map((entry) => (entry.kind === 'predefined' ? { item: entry.item } : entry))),
  openDevtools: async () => {
    await currentWindow.openDevtools();
  },
};
