// A mini-app opened from a chat window, shown in its right-panel tab (in a frame or a child webview): opened from this room, it may send
// into this room (through the window's own sending pipeline), rename its tab and close it.
import { useMemo } from 'react';
import { useAuthStore } from '@/auth/auth-store';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { NuboAppHost } from '@/nubo/NuboAppHost';
import { buildNuboOpener } from '@/nubo/host/nubo-opener';
import type { NuboRoomStatus } from '@/nubo/host/nubo-host';
import { useNuboCatalog } from '@/nubo/nubo-catalog-store';
import { useChatStore } from '../chat-store';
import type { SendInput } from '../send-input';
import { findHeldRoom } from '../session-rules';

interface Props {
  roomId: string;
  appId: string;
  send(input: SendInput): Promise<unknown>;
  onClose(): void;
  onTitleChange(title: string): void;
}

const roomStatus = (roomId: string): NuboRoomStatus | undefined => {
  const room = findHeldRoom(useChatStore.getState(), roomId);
  return room ? { roomType: room.roomType, status: room.status, channel: room.channel } : undefined;
};

export function RoomMiniApp({ roomId, appId, send, onClose, onTitleChange }: Props) {
  const app = useNuboCatalog((s) => s.items.find((item) => item.id === appId));
  const room = useChatStore((s) => findHeldRoom(s, roomId));
  const userId = useAuthStore((s) => s.user?.id);
  const item = useMemo(() => (app ? roomItem(app) : undefined), [app]);
  if (!item) return null;
  return (
    <NuboAppHost item={item} opener={buildNuboOpener(room, userId)} getRoom={roomStatus}
      callbacks={{ onClose, onTitleChange, onSendMessage: (request) => send(request) }} />
  );
}

function roomItem(app: NuboRuntimeItem) {
  const applyType = app.displayType === 'Popup' ? 'Popup' : 'Embed';
  return { id: app.id, name: app.name, title: app.title, url: app.url, displayType: app.displayType, applyType };
}
