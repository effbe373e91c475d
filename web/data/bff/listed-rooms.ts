// Rooms a room list fetched from the backend, kept in the account database as they come: every room a list
// shows is then there for offline mode, for the next start and for the pushes into it. A stored agent
// session is not lost to a stale list; a page the session outlived writes nothing.
import type { DbClient } from '@/transport/db-client';
import type { ChatRoom } from '../records';
import { chatRoomStatements } from '../sync/chat-room-statements';
import { currentSessionScope, pinDbClient, stopQuietlyOnSessionChange } from '../sync/session-pin';
import { mergeLocalSession, storedSessions } from './refreshers';

/** Wraps a fetch of a room page so that the rooms it answers are stored before the page is handed on. */
export function storingRooms<A extends unknown[], P>(db: () => Promise<DbClient>, fetch: (...args: A) => Promise<P>, roomsOf: (page: P) => ChatRoom[]) {
  return async (...args: A): Promise<P> => {
    const scope = currentSessionScope();
    const page = await fetch(...args);
    const rooms = roomsOf(page);
    if (rooms.length) await storeListedRooms(pinDbClient(await db(), scope), rooms);
    return page;
  };
}

async function storeListedRooms(db: DbClient, rooms: ChatRoom[]): Promise<void> {
  await stopQuietlyOnSessionChange('[RoomList]', async () => {
    const locals = await storedSessions(db, rooms.map((r) => r.id));
    await db.executeBatch(chatRoomStatements(rooms.map((room) => mergeLocalSession(room, locals.get(room.id)))));
  }).catch((error: unknown) => console.warn('[RoomList] listed rooms not stored', error));
}
