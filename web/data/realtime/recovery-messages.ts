// After an outage the room list comes back from the backend; the messages of every room that changed meanwhile
// (or holds unread messages) are fetched with it, so the database holds what the backend holds without the user
// opening anything. Pushes that came while the socket was away may have missed the offline queue's replay.
import type { DbClient } from '../database';

const BATCH = 50;

type RoomMark = {
  id: string;
  update_time: string | null;
  unread_count: number | null;
};

const marksOf = async (db: DbClient) =>
  new Map((await db.query<RoomMark>('SELECT id, update_time, unread_count FROM chat_rooms WHERE is_deleted = 0')).map((r) => [r.id, r]));

/** Runs the room refresh, then fetches the newest page of each room it changed or that has unread messages. */
export async function refreshRoomsWithMessages(
  db: DbClient,
  refreshRooms: () => Promise<void>,
  prefetch: (roomIds: string[]) => Promise<void>,
): Promise<void> {
  const before = await marksOf(db);
  await refreshRooms();
  const after = await marksOf(db);
  const changed = [...after.values()]
    .filter((room) => (room.unread_count ?? 0) > 0 || before.get(room.id)?.update_time !== room.update_time)
    .map((room) => room.id);
  for (let i = 0; i < changed.length; i += BATCH) await prefetch(changed.slice(i, i + BATCH));
  if (changed.length) console.info('[Realtime] rooms read again after recovery', { rooms: changed.length });
}
