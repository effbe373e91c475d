// The host of one shown mini-app, whatever shows it (a frame or a child webview): it reads the latest opener,
// room and callbacks the screen gave on every call, so a refreshed room is seen without a new host.
import { useAuthStore } from '@/auth/auth-store';
import { createNuboHost, type NuboHost, type NuboHostCallbacks, type NuboHostItem, type NuboRoomStatus } from './host/nubo-host';
import type { NuboOpener } from './host/nubo-opener';
import { buildNuboProfile } from './host/nubo-profile';

export interface NuboScreenInputs {
  opener: NuboOpener;
  getRoom?(roomId: string): NuboRoomStatus | undefined;
  callbacks?: NuboHostCallbacks;
}

/** `ownPage`: the mini-app is a page of the program itself, which alone is given the session token. */
export function createScreenHost(item: NuboHostItem, latest: { readonly current: NuboScreenInputs }, ownPage: boolean): NuboHost {
  const { user, token } = useAuthStore.getState();
  return createNuboHost({
    nuboItem: item,
    getOpener: () => latest.current.opener,
    getRoom: (roomId) => latest.current.getRoom?.(roomId),
    profile: buildNuboProfile(user, token, ownPage),
    callbacks: {
      onClose: () => latest.current.callbacks?.onClose?.(),
      onTitleChange: (title) => latest.current.callbacks?.onTitleChange?.(title),
      onUnreadChange: (count) => latest.current.callbacks?.onUnreadChange?.(count),
      onBadgeStateChange: (shown) => latest.current.callbacks?.onBadgeStateChange?.(shown),
      onSendMessage: (request) => latest.current.callbacks?.onSendMessage?.(request),
    },
  });
}
