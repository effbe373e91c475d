// The mini-apps a chat window offers for its room: the catalogue (loaded by the first window that needs it)
// filtered for each room placement, for the room's service number (else its business) and room type.
import { useEffect, useMemo } from 'react';
import type { ChatRoom } from '@/data/records';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { useNuboCatalog } from '@/nubo/nubo-catalog-store';
import { filterNuboItemsForPlacement } from '@/nubo/nubo-placement';

export interface RoomMiniApps {
  toolbar: NuboRuntimeItem[];
  extend: NuboRuntimeItem[];
  embed: NuboRuntimeItem[];
  messageMenu: NuboRuntimeItem[];
  /** The customer profile's mini-apps: CustomerProfile, then ContactIndex, each app once. */
  profile: NuboRuntimeItem[];
}

const TAG = '[ChatWindow]';

export function useRoomMiniApps(room: ChatRoom | undefined): RoomMiniApps {
  const items = useNuboCatalog((s) => s.items);
  const usage = useNuboCatalog((s) => s.recentUsage);
  useEffect(() => {
    useNuboCatalog.getState().loadItems().catch((error: unknown) => console.warn(TAG, 'mini-app catalogue not loaded', error));
  }, []);
  const serviceNumberId = room?.serviceNumberId?.trim() || room?.businessId?.trim() || undefined;
  const roomType = room?.roomType;
  return useMemo(() => {
    const at = (placement: string) => filterNuboItemsForPlacement(items, { placement, serviceNumberId, roomType }, usage);
    const profile = [...at('CustomerProfile'), ...at('ContactIndex')].filter((item, i, all) => all.findIndex((other) => other.id === item.id) === i);
    return { toolbar: at('Toolbar'), extend: at('Extend'), embed: at('Embed'), messageMenu: at('MessageMenu'), profile };
  }, [items, usage, serviceNumberId, roomType]);
}
