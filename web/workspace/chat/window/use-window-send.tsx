// The sending pipeline every sender of a chat window shares (the composer, stickers, uploads, resends):
// a merged room sends nothing and leads to the room it was merged into, an archived task room sends
// nothing, a room served by a robot or a colleague asks for a takeover first, and a send the backend
// refuses because the room was merged moves the window to the merged room, taking the refused text along.
import { useCallback, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { useChatStore } from '../chat-store';
import type { SendInput } from '../send-input';
import { useComposerBridge } from '../panel/ai/composer-bridge';
import { findHeldRoom } from '../session-rules';
import { TakeoverCancelledError, useTakeoverSend } from '../service/use-takeover-send';
import { isRoomMergedError, mergeTargetOf, readOnlyStateOf } from './window-rules';

const TAG = '[ChatWindow]';

/** Opens a room beside the others and makes it the active window. */
export function openAndActivate(roomId: string): void {
  const store = useChatStore.getState();
  store.openWindow(roomId).then(
    () => useChatStore.getState().setActiveWindow(roomId),
    (error: unknown) => console.warn(TAG, 'error open room', { roomId, error }),
  );
}

/**
 * The merge target of a room the backend refused as merged while this page had not heard of the merge:
 * the backend's copy of the room names it. Null when it cannot be read.
 */
async function learnMergeTarget(roomId: string): Promise<string | null> {
  try {
    await useChatStore.getState().refreshRoom(roomId);
  } catch (error) {
    console.warn(TAG, 'error read merged room', { roomId, error });
  }
  const state = readOnlyStateOf(findHeldRoom(useChatStore.getState(), roomId));
  return state?.kind === 'merged' ? state.targetRoomId : null;
}

export function useWindowSend(roomId: string): { send(input: SendInput): Promise<unknown>; dialog: ReactNode } {
  const { t } = useTranslation('chat');
  const takeover = useTakeoverSend(roomId);
  const takeoverSend = takeover.send;

  const send = useCallback(async (input: SendInput) => {
    const room = findHeldRoom(useChatStore.getState(), roomId);
    const readOnly = readOnlyStateOf(room);
    if (readOnly?.kind === 'merged') {
      toast(t('window.mergedPlaceholder'));
      openAndActivate(readOnly.targetRoomId);
      throw new TakeoverCancelledError();
    }
    if (readOnly?.kind === 'taskArchived') {
      toast.error(t('window.taskArchived'));
      throw new TakeoverCancelledError();
    }
    try {
      return await takeoverSend(input);
    } catch (error) {
      if (!isRoomMergedError(error)) throw error;
      toast(t('window.mergedPlaceholder'));
      const target = mergeTargetOf(error, room) ?? (await learnMergeTarget(roomId));
      if (target && target !== roomId) {
        useChatStore.getState().updateRoom(roomId, { mergeTargetRoomId: target });
        // What the agent wrote continues in the room the conversation moved to.
        if (input.type === 'text' && input.text?.trim()) useComposerBridge.getState().insert(target, input.text);
        openAndActivate(target);
      }
      throw new TakeoverCancelledError();
    }
  }, [roomId, t, takeoverSend]);

  return { send, dialog: takeover.dialog };
}
