// After an outage the room list comes back from the backend; the messages of every room that changed meanwhile
// (or holds unread messages) are fetched with it, so the database holds what the backend holds without the user
// opening anything. Pushes that came while the socket was away may have missed the offline queue's replay.
import type { DbClient } from '../database';
import { isTeamChanged, pinTeam, withTeam, type TeamPin } from '@/transport/team-pin';

const BATCH = 50;

type RoomMark = {
  id: string;
  update_time: string | null;
  unread_count: number | null;
};

/** The rooms of the team the refresh began in: the database also holds the other teams' rooms. */
const marksOf = async (db: DbClient, team: TeamPin) =>
  new Map(
    (
      await db.query<RoomMark>(
        team.tenantId === null
          ? 'SELECT id, update_time, unread_count FROM chat_rooms WHERE is_deleted = 0'
          : 'SELECT id, update_time, unread_count FROM chat_rooms WHERE is_deleted = 0 AND tenant_id = ?',
        team.tenantId === null ? [] : [team.tenantId],
      )
    ).map((r) => [r.id, r]),
  );

/**
 * Runs the room refresh, then fetches the newest page of each room of the team it changed or that has unread
 * messages; `prefetch` must ask before its first pause (it is entered under the team the refresh began in).
 */
export async function refreshRoomsWithMessages(
  db: DbClient,
  refreshRooms: () => Promise<void>,
  prefetch: (roomIds: string[]) => Promise<void>,
): Promise<void> {
  const team = pinTeam();
  const before = await marksOf(db, team);
  await refreshRooms();
  const after = await marksOf(db, team);
  const changed = [...after.values()]
    .filter((room) => (room.unread_count ?? 0) > 0 || before.get(room.id)?.update_time !== room.update_time)
    .map((room) => room.id);
  try {
    for (let i = 0; i < changed.length; i += BATCH) await withTeam(team, () => prefetch(changed.slice(i, i + BATCH)));
  } catch (error) {
    // A team switch meanwhile: the rooms are the previous team's, asked about in it again once it is shown.
    if (isTeamChanged(error)) return;
    throw error;
  }
  if (changed.length) console.info('[Realtime] rooms read again after recovery', { rooms: changed.length });
}
