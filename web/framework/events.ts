// Events between the native side and the pages.
import { internals, invoke, type KovaEvent } from './core';

export type UnlistenFn = () => Promise<void>;

export async function listen<T>(event: string, handler: (event: KovaEvent<T>) => void): Promise<UnlistenFn> {
  const bridge = await internals();
  const id = bridge.addHandler(event, handler as (event: KovaEvent<unknown>) => void);
  try {
    await invoke('plugin:event|listen', { event, handler: id });
  } catch (error) {
    bridge.removeHandler(event, id);
    throw error;
  }
  return () => unlisten(event, id);
}

export async function unlisten(event: string, id: number): Promise<void> {
  const bridge = await internals();
  bridge.removeHandler(event, id);
  await invoke('plugin:event|unlisten', { event, eventId: id });
}

// To every window.
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke('plugin:event|emit', { event, payload: payload ?? null });
}

// To the window with this label only.
export function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  return invoke('plugin:event|emit_to', { target, event, payload: payload ?? null });
}
