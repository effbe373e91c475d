// The host of one shown mini-app, whatever shows it (a frame or a child webview). It reads the latest opener,
// item list and callbacks the screen gave on every call, so a refreshed room is seen without a new host.
import { createNuboHost, type NuboHost, type NuboHostCallbacks, type NuboHostItem } from './host/nubo-host';
import type { NuboOpener } from './host/nubo-opener';
import { sessionNuboProfile } from './host/nubo-profile';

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
  const relay = <K extends keyof NuboHostCallbacks>(key: K) =>
    ((...args: unknown[]) => (latest.current.callbacks?.[key] as ((...a: unknown[]) => unknown) | undefined)?.(...args)) as NonNullable<NuboHostCallbacks[K]>;
  const { activeRoomId, tenantCode } = latest.current;
  return createNuboHost({
    nuboItem: item,
    get allNubos() {
      return latest.current.allNubos;
    },
    getOpener: () => latest.current.opener,
    activeRoomId,
    profile: sessionNuboProfile(ownPage, undefined, tenantCode),
    callbacks: {
      onClose: relay('onClose'),
      onTitleChange: relay('onTitleChange'),
      onUnreadChange: relay('onUnreadChange'),
      onBadgeStateChange: relay('onBadgeStateChange'),
      onOpenRoom: relay('onOpenRoom'),
      onSelectMessage: relay('onSelectMessage'),
      // Left out when the screen has none, so the host sends through the chat store itself.
      ...(latest.current.callbacks?.onSendMessage ? { onSendMessage: relay('onSendMessage') } : {}),
    },
  });
}
