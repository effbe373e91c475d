// The transport reaches native commands through whatever bridge the page was started with. The shell's
// page side installs it at boot; outside the shell none is installed and plain fetch is used.

export interface NativeBridge {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
}

let installed: NativeBridge | null = null;

export function installNativeBridge(bridge: NativeBridge | null): void {
  installed = bridge;
}

/** The bridge when the page runs inside the desktop shell, else null. */
export function nativeBridge(): NativeBridge | null {
  return installed;
}
