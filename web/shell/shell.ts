// What the page needs from the desktop shell, as one small record, so that the boot can run in a
// plain browser, in the shell, or against a test double.

export type NativeInvoke = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;

export type PredefinedMenuItem = 'Cut' | 'Copy' | 'Paste' | 'SelectAll' | 'Separator';

export type ContextMenuItem =
  | { kind: 'predefined'; item: PredefinedMenuItem }
  | { kind: 'action'; id: string; text: string; action: () => void };

export interface NativeContextMenu {
  /** Shows the menu at a client position of the current window. */
  popup(x: number, y: number): Promise<void>;
}

export interface ShellBridge {
  invoke: NativeInvoke;
  createContextMenu(items: readonly ContextMenuItem[]): Promise<NativeContextMenu>;
  /** Opens the developer tools of the current window. */
  openDevtools(): Promise<void>;
}

// The object the shell's framework script injects at document start into the pages it serves.
export const SHELL_GLOBAL = '__KOVA_INTERNALS__';

/** True when the page runs inside the desktop shell; native commands are called only then. */
export function isDesktopShell(win: object | undefined = typeof window === 'undefined' ? undefined : window): boolean {
  const injected = (win as Record<string, unknown> | undefined)?.[SHELL_GLOBAL];
  return injected !== undefined && injected !== null;
}
