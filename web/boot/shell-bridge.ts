// The desktop shell's bridge as the page's production code uses it.

import type { ShellBridge } from './shell';

const notConnected = (what: string) => Promise.reject(new Error(`desktop shell bridge not connected: ${what}`));

export const desktopShellBridge: ShellBridge = {
  invoke: (command) => notConnected(command),
  createContextMenu: () => notConnected('context menu'),
  openDevtools: () => notConnected('developer tools'),
};
