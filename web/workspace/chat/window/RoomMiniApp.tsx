// A mini-app opened from a chat window, shown in its right-panel tab or its embed panel (in a frame or a child webview): opened from this
// room (or one of its messages), it may send into this room (through the window's own sending pipeline),
// put a text it picked into the room's input for the agent to send, rename its tab, report its unread
// state and close it.
import { useMemo, type MutableRefObject } from 'react';
import type { ChildWebviewParking } from '@/nubo/childview/use-child-webview-glue';
import { useAuthStore } from '@/auth/auth-store';
import { NuboAppHost } from '@/nubo/NuboAppHost';
import type { NuboAskClose } from '@/nubo/nubo-screen-host';
import type { NuboHostCallbacks } from '@/nubo/host/nubo-host';
import { buildMessageOpener, buildNuboOpener } from '@/nubo/host/nubo-opener';
import { useNuboCatalog } from '@/nubo/nubo-catalog-store';
import { hostItemList, toNuboRoomItem } from '@/nubo/nubo-items';
import { useChatStore } from '../chat-store';
import { useComposerBridge } from '../panel/ai/composer-bridge';
import type { MiniAppTab } from '../panel/panel-tabs';
import { findHeldRoom } from '../session-rules';

interface Props {
  roomId: string;
  tab: Pick<MiniAppTab, 'appId' | 'placement' | 'message'>;
  callbacks: NuboHostCallbacks;
  askCloseRef?: MutableRefObject<NuboAskClose | null>;
  parking?: ChildWebviewParking;
}

export function RoomMiniApp({ roomId, tab, callbacks, askCloseRef, parking }: Props) {
  const { appId, placement, message } = tab;
  const catalogue = useNuboCatalog((s) => s.items);
  const app = catalogue.find((entry) => entry.id === appId);
  const room = useChatStore((s) => findHeldRoom(s, roomId));
  const userId = useAuthStore((s) => s.user?.id);
  const item = useMemo(() => (app ? toNuboRoomItem(app, placement ?? 'Toolbar') : undefined), [app, placement]);
  const allNubos = useMemo(() => (item ? hostItemList(catalogue, item) : []), [catalogue, item]);
  if (!item) return null;
  const opener = room && message ? buildMessageOpener(room, userId, message) : buildNuboOpener(room, userId);
  const withPick: NuboHostCallbacks = { onSelectMessage: (text) => useComposerBridge.getState().insert(roomId, text), ...callbacks };
  return <NuboAppHost item={item} opener={opener} activeRoomId={roomId} allNubos={allNubos} callbacks={withPick} askCloseRef={askCloseRef} parking={parking} />;
}
