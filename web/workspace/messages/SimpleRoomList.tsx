// Stand-in for the room list until the full list is mounted here: the store's rooms by name, with
// their unread counts.
import { useTranslation } from 'react-i18next';
import { useChatStore } from '@/workspace/chat/chat-store';
import { getRoomDisplayName } from '@/workspace/chat/room-model';

export function SimpleRoomList({ onSelectRoom, activeRoomId }: { onSelectRoom(roomId: string): void; activeRoomId?: string | null }) {
  const { t } = useTranslation('chat');
  const rooms = useChatStore((s) => s.rooms);
  return (
    <ul className="h-full overflow-y-auto" data-testid="room-list">
      {rooms.map((room) => (
        <li key={room.id}>
          <button
            type="button"
            className={`flex w-full items-center justify-between gap-2 px-4 py-3 text-left text-sm hover:bg-slate-100 ${room.id === activeRoomId ? 'bg-blue-50' : ''}`}
            onClick={() => onSelectRoom(room.id)}
            data-testid={`room-list-item-${room.id}`}
          >
            <span className="truncate">{getRoomDisplayName(room, t)}</span>
            {room.unreadCount > 0 && <span className="rounded-full bg-red-500 px-1.5 text-xs text-white" data-testid={`room-list-unread-${room.id}`}>{room.unreadCount > 99 ? '99+' : room.unreadCount}</span>}
          </button>
        </li>
      ))}
    </ul>
  );
}
