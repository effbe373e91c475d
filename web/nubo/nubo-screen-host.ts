// The host of one shown mini-app, whatever shows it (a frame or a child webview). It reads the latest opener,
// item list and callbacks the screen gave on every call, so a refreshed room is seen without a new host.
import { createNuboHost, type NuboHost, type NuboHostCallbacks, type NuboHostItem } from './host/nubo-host';
import type { NuboOpener } from './host/nubo-opener';
import { sessionNuboProfile } from './host/nubo-profile';

/** Asks the shown page to close itself; false when the page cannot be asked (it never started). */
export type NuboAskClose = () => boolean;

export interface NuboScreenInputs {
  opener: NuboOpener;
  /** The room the app belongs to. */
  activeRoomId?: string;
  /** Mini-apps the page may name. */
  allNubos?: readonly NuboHostItem[];
  callbacks?: NuboHostCallbacks;
  tenantCode?: string;
}

/** `ownPage`: the mini-app is a page of the program itself, which alone is given the session token. */
export function createScreenHost(item: NuboHostItem, latest: { readonly current: NuboScreenInputs }, ownPage: boolean): NuboHost {
  // Each call reaches the callback the screen gives now; one it does not give is missing to the host, which
  // then answers as for a screen without it (a send goes through the chat store, a picked text is refused).
  const callbacks = new Proxy<NuboHostCallbacks>({}, { get: (_, key) => latest.current.callbacks?.[key as keyof NuboHostCallbacks] });
  const { activeRoomId, tenantCode } = latest.current;
  return createNuboHost({
    nuboItem: item,
    get allNubos() {
      return latest.current.allNubos;
    },
    getOpener: () => latest.current.opener,
    activeRoomId,
    profile: sessionNuboProfile(ownPage, undefined, tenantCode),
    callbacks,
  });
}

/**
 * The close asker of a shown page: only a page that started (called `init`) listens for the question, so one
 * that never did is not asked and closes at once. `tell` carries the event to the page, whatever shows it; the
 * page answers by closing itself, or by staying.
 */
export function closeAsker(host: NuboHost, tell: (eventName: string, payload: null) => void): NuboAskClose {
  return () => {
    if (!host.initialised()) return false;
    host.emit('closeNubo', null);
    tell('closeNubo', null);
    return true;
  };
}

/**
 * Whether a close now waits for the page: only an app that keeps its close for itself is asked, and only
 * when its page can be asked; it then closes itself once it agrees. Any other closes at once.
 */
export function closeWaitsForPage(keepsClose: boolean | undefined, ask: NuboAskClose | null | undefined): boolean {
  return !!keepsClose && !!ask?.();
}
