// The page's room list for the memos' links. Rooms the chat store lacks are fetched once each (a failure
// counts as none); the customers are listed once some memo has a linked room.
import { useEffect, useMemo, useRef, useState } from 'react';
import { dataClient } from '@/data/data-client';
import type { ChatRoom, CrmClient, TodoItem } from '@/data/records';
import { useChatStore } from '@/workspace/chat/chat-store';
import { linkedRoomList, missingRoomIds } from './linked-rooms';

export function useLinkedRooms(todos: readonly TodoItem[], scope: string): ChatRoom[] {
  const storeRooms = useChatStore((s) => s.rooms);
  const [fetched, setFetched] = useState<ChatRoom[]>([]);
  const [clients, setClients] = useState<CrmClient[]>([]);
  const asked = useRef(new Set<string>());
  const clientsAsked = useRef(false);
  const currentScope = useRef(scope);
  currentScope.current = scope;

  // A new scope forgets what the last one fetched.
  useEffect(() => {
    asked.current = new Set();
    clientsAsked.current = false;
    setFetched([]);
    setClients([]);
  }, [scope]);

  useEffect(() => {
    const started = scope;
    const live = () => currentScope.current === started;
    const ids = missingRoomIds(todos, [...storeRooms, ...fetched]).filter((id) => !asked.current.has(id));
    for (const id of ids) asked.current.add(id);
    if (ids.length > 0) {
      void Promise.all(ids.map((id) => dataClient.chat.getRoomById(id).catch(() => null))).then((rooms) => {
        const found = rooms.filter((room): room is ChatRoom => !!room);
        if (live() && found.length > 0) setFetched((current) => [...current, ...found]);
      });
    }
    if (!clientsAsked.current && todos.some((todo) => todo.relatedChatRoomId)) {
      clientsAsked.current = true;
      void dataClient.crm.listClients().then((list) => live() && setClients(list), () => undefined);
    }
  }, [todos, storeRooms, fetched, scope]);

  return useMemo(() => linkedRoomList(storeRooms, fetched, clients), [storeRooms, fetched, clients]);
}
