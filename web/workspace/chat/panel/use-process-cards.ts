// The process cards of a chat window: viewing a team room that shows a waiting handover card brings the
// cards up to date (at most once per 180000 ms for the room and viewer), and the buttons inside template and
// process cards do what they ask. A failed action shows nothing.
import { useCallback, useEffect } from 'react';
import type { TemplateAction } from '@/data/content';
import { dataClient } from '@/data/data-client';
import type { ChatRoom } from '@/data/records';
import { getCurrentActor } from '@/data/records/currentContext';
import { useChatStore } from '../chat-store';
import type { MessageBubble } from '../previews/message-bubble';
import { isTeamRoom } from '@/data/records/room-model';
import { isOwnId } from '../session-view';
import { cardActionOf, createSyncGate, isOpenTransferCard, roomIdInCard } from './process-cards';

const TAG = '[ChatWindow]';
const syncGate = createSyncGate();

async function syncCards(roomId: string): Promise<void> {
  const synced = await dataClient.chat.syncTransferProcessCards();
  if (synced > 0) await useChatStore.getState().loadRoomMessages(roomId, { force: true });
}

export function useProcessCardSyncOnView(roomId: string, room: ChatRoom | undefined): void {
  const teamRoom = !!room && isTeamRoom(room);
  const hasOpenCard = useChatStore((s) => teamRoom && (s.messages[roomId] ?? []).some(isOpenTransferCard));
  useEffect(() => {
    if (!hasOpenCard) return;
    const actor = getCurrentActor();
    if (!syncGate(roomId, actor.id || actor.name, Date.now())) return;
    syncCards(roomId).catch((error: unknown) => console.warn(TAG, 'process card sync on view failed', { roomId, error }));
  }, [roomId, hasOpenCard]);
}

async function openAndActivate(roomId: string): Promise<void> {
  const store = useChatStore.getState();
  await store.openWindow(roomId);
  store.setActiveWindow(roomId);
  store.setLayoutMode('multi');
}

/** What a card button does in the window of `roomId`. */
export function useCardActions(roomId: string): (bubble: Extract<MessageBubble, { type: 'template' }>, action: TemplateAction) => void {
  return useCallback((bubble, action) => {
    const request = cardActionOf(action, isOwnId);
    if (!request) return;
    const message = useChatStore.getState().messages[roomId]?.find((m) => m.id === bubble.id);
    const cardRoom = roomIdInCard(message?.structuredContent);
    const run = async () => {
      if (request.kind === 'openMerge') return openAndActivate(request.sourceRoomId);
      if (request.kind === 'handover') {
        if (!cardRoom) return;
        return request.cancel ? dataClient.chat.cancelHandover(cardRoom) : dataClient.chat.completeHandover(cardRoom);
      }
      await dataClient.chat.executeProcessCardAction({ roomId, messageId: bubble.id, postbackData: request.postbackData });
      const store = useChatStore.getState();
      await Promise.allSettled([
        store.loadRoomMessages(roomId, { force: true }),
        store.refreshRoom(roomId),
        store.refreshProcessingFromServer({ source: 'chat-window-process-card-action' }),
      ]);
      const target = request.targetRoomId ?? cardRoom;
      if (target) await openAndActivate(target);
    };
    run().catch((error: unknown) => console.warn(TAG, 'card action failed', { roomId, code: action.code, error }));
  }, [roomId]);
}
