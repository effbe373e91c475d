// The sending pipeline every sender of a chat window shares (the composer, stickers, uploads, resends):
// a merged room sends nothing and leads to the room it was merged into, an archived task room sends
// nothing, a room served by a robot or a colleague asks for a takeover first, and a send the backend
// refuses because the room was merged moves the window to the merged room.
import { useCallback, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { useChatStore } from '../chat-store';
import type { SendInput } from '../message-actions';
import { findHeldRoom } from '../session-rules';
import { TakeoverCancelledError, useTakeoverSend } from '../service/use-takeover-send';
import { isRoomMergedError, mergeTargetOf, readOnlyStateOf } from './window-rules';
import { windowText } from './window-texts';

const TAG = '[ChatWindow]';

/** Opens a room beside the others and makes it the active window. */
export function openAndActivate(roomId: string): void {
  const store = useChatStore.getState();
  store.openWindow(roomId).then(
    () => useChatStore.getState().setActiveWindow(roomId),
    (error: unknown) => console.warn(TAG, 'error open room', { roomId, error }),
  );
}

export function useWindowSend(roomId: string): { send(input: SendInput): Promise<unknown>; dialog: ReactNode } {
  const { i18n } = useTranslation('chat');
  const takeover = useTakeoverSend(roomId);
  const takeoverSend = takeover.send;

  const send = useCallback(async (input: SendInput) => {
    const room = findHeldRoom(useChatStore.getState(), roomId);
    const readOnly = readOnlyStateOf(room);
    if (readOnly?.kind === 'merged') {
      toast(windowText(i18n.language, 'mergedPlaceholder'));
      openAndActivate(readOnly.targetRoomId);
      throw new TakeoverCancelledError();
    }
    if (readOnly?.kind === 'taskArchived') {
      toast.error(windowText(i18n.language, 'taskArchived'));
      throw new TakeoverCancelledError();
    }
    try {
      return await takeoverSend(input);
    } catch (error) {
      if (!isRoomMergedError(error)) throw error;
      const target = mergeTargetOf(error, room);
      toast(windowText(i18n.language, 'mergedPlaceholder'));
      if (target && target !== roomId) {
        useChatStore.getState().updateRoom(roomId, { mergeTargetRoomId: target });
        openAndActivate(target);
      }
      throw new TakeoverCancelledError();
    }
  }, [roomId, i18n.language, takeoverSend]);

  return { send, dialog: takeover.dialog };
}
