// The directory of the shown rooms, reloaded when they change or when the list asks (sync events).
// A reload that finishes after a later one started is dropped; a failed one empties the directory.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { ChatRoom } from '@/data/records';
import { dataClient, type DataClient } from '@/data/data-client';
import { isLineGroupRoom, isTaskRoom, isTeamRoom } from '@/data/records/room-model';
import { EMPTY_DIRECTORY, loadDirectory, type Directory, type DirectorySource } from './employee-directory';

const TAG = '[ChatRoomList]';

/** The data client's readers; none before the data layer is up (the list then names nobody). */
function directorySource(): DirectorySource | null {
  try {
    const { tenant, crm }: DataClient = dataClient;
    return {
      listEmployees: () => tenant.listEmployees(),
      listMembers: (roomId) => tenant.listMembers(roomId),
      listServiceNumberMembers: (id) => tenant.listServiceNumberMembers(id),
      listLineGroupContacts: (input) => crm.listLineGroupContacts(input),
    };
  } catch {
    return null;
  }
}

export function useEmployeeDirectory(rooms: readonly ChatRoom[], serviceNumberId: string | undefined, reloadToken: number): Directory {
  const [directory, setDirectory] = useState<Directory>(EMPTY_DIRECTORY);
  const request = useRef(0);
  // Only the rooms whose people the directory reads decide when it is read again, not every message.
  const key = useMemo(
    () => [
      serviceNumberId ?? '',
      ...rooms.filter((r) => isTeamRoom(r) || isTaskRoom(r) || isLineGroupRoom(r)).map((r) => r.id),
      ...new Set(rooms.map((r) => r.serviceNumberId ?? '')),
    ].join('|'),
    [rooms, serviceNumberId],
  );
  const roomsRef = useRef(rooms);
  roomsRef.current = rooms;

  useEffect(() => {
    const mine = ++request.current;
    const source = directorySource();
    if (!source) return;
    loadDirectory(
      source,
      roomsRef.current,
      serviceNumberId,
    ).then(
      (loaded) => mine === request.current && setDirectory(loaded),
      (error: unknown) => {
        console.warn(TAG, 'employee directory load failed', error);
        if (mine === request.current) setDirectory(EMPTY_DIRECTORY);
      },
    );
  }, [key, serviceNumberId, reloadToken]);

  return directory;
}
