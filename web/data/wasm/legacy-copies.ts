// Rows of tables the workspace no longer reads are copied into their successors on every start.

import type { Database } from 'sql.js';
import { NOW_MS } from './sql-shape';

export function copyCustomersIntoContacts(db: Database): void {
  db.run(`INSERT OR REPLACE INTO contacts
  (id, create_time, update_time, name, phone, email, company, status, service_number_id, channel,
   alias, description, avatar_id, updated_at, synced_at)
  SELECT id, first_contact, last_contact, name, phone, email, company, status, entry_source_id, source,
   remark_name, notes, avatar, COALESCE(updated_at, ${NOW_MS}), synced_at
  FROM customers WHERE id IS NOT NULL`);
}

/** The backend's text time of a room in milliseconds, or null when it is empty or no date. */
export function roomTimeMs(text: unknown): number | null {
  if (typeof text !== 'string' || text === '') return null;
  const ms = new Date(text).getTime();
  return Number.isNaN(ms) ? null : ms;
}

export function copyChatRoomsIntoRooms(db: Database): void {
  const read = db.prepare(`SELECT id, update_time, unread_count, name, room_type, tenant_id, avatar, status,
  last_message, service_number_id, session_status, member_count, business_id, parent_room_id,
  customer_id, updated_at, synced_at FROM chat_rooms WHERE id IS NOT NULL`);
  const write = db.prepare(`INSERT OR REPLACE INTO rooms
  (id, create_time, update_time, unread_count, name, type, tenant_id, avatar_id, status, last_message,
   service_number_id, session_status, member_count, business_id, main_room_id, contact_id, updated_at,
   synced_at)
  VALUES (?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, COALESCE(?, ${NOW_MS}), ?)`);
  try {
    while (read.step()) {
      const [id, updateTime, ...rest] = read.get();
      write.run([id, roomTimeMs(updateTime), ...rest]);
    }
  } finally {
    read.free();
    write.free();
  }
}
