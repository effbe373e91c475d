// The transport reaches native commands through the shell's bridge when the page runs inside the
// desktop shell (its injected globals exist); outside the shell there is none and plain fetch is used.
// Tests may put a bridge of their own in place.
import { hasNativeBridge, invoke, type InvokeOptions } from '@/framework';

export interface NativeBridge {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>, options?: InvokeOptions): Promise<T>;
}

const shellBridge: NativeBridge = { invoke };
let override: NativeBridge | null | undefined;

/** Replaces the bridge (null: none at all); undefined goes back to the shell's own when present. */
export function installNativeBridge(bridge: NativeBridge | null | undefined): void {
  override = bridge;
}

/** The bridge when the page runs inside the desktop shell, else null. */
export function nativeBridge(): NativeBridge | null {
  if (override !== undefined) return override;
  return hasNativeBridge() ? shellBridge : null;
}
