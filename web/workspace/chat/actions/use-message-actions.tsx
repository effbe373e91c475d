// The message actions of one chat window: the callbacks the message list's bubbles call, and the menu and
// dialogs they open. Nothing changes the message list before the backend accepted it, except the local
// delete of a failed message.
import { useCallback, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useOptionalNavigate } from '@/workspace/frame/use-optional-navigate';
import { toast } from 'sonner';
import { useChatStore } from '../chat-store';
import type { MessageBubble } from '../previews/message-bubble';
import { findHeldRoom } from '../session-rules';
import { ActionDialog, dialogButton } from './ActionDialog';
import { messageActionsFor, restrictedActionsOf, type MessageActionKey } from './action-rules';
import { CreateTaskDialog } from './CreateTaskDialog';
import { ForwardDialog } from './ForwardDialog';
import { forwardFallbackInput, forwardRoomId, type ForwardTarget } from './forward-targets';
import { forwardThroughChat, loadForwardSources } from './forward-service';
import { copyText, createMemoFromMessage, createTaskFromMessage } from './message-action-service';
import { memoTextOf, taskTextOf } from './message-defaults';
import { MemoDialog } from './MemoDialog';
import { MessageActionMenu, type ExtraMenuItem } from './MessageActionMenu';

const TAG = '[ChatMessageActions]';

export interface MessageActionOptions {
  /** The message becomes the reply target of the window's composer. */
  onReply?(bubble: MessageBubble): void;
  /** A recalled message's text goes back into the composer. */
  onReedit?(text: string): void;
  /** The share action; without one the menu offers no sharing. */
  share?(bubble: MessageBubble): Promise<unknown>;
  extraMenuItems?(bubble: MessageBubble): ExtraMenuItem[];
}

/** The callbacks a bubble calls (the message list's action interface). */
export interface MessageActionCallbacks {
  onOpenMenu(bubble: MessageBubble, position: { x: number; y: number }): void;
  onDelete(bubble: MessageBubble): void;
  canReedit(bubble: MessageBubble): boolean;
  onReedit(bubble: MessageBubble): void;
}

type Open = { kind: 'menu'; bubble: MessageBubble; position: { x: number; y: number } } | { kind: 'forward' | 'task' | 'memo' | 'delete'; bubble: MessageBubble } | null;

const messageOf = (error: unknown) => (error instanceof Error ? error.message : '');

export function useMessageActions(roomId: string, options: MessageActionOptions = {}): { actions: MessageActionCallbacks; overlay: ReactNode } {
  const { t } = useTranslation('chat');
  const navigate = useOptionalNavigate();
  const room = useChatStore((s) => findHeldRoom(s, roomId));
  const [open, setOpen] = useState<Open>(null);
  // The text of messages recalled here, so they can be edited again.
  const recalled = useRef(new Map<string, string>());
  const close = useCallback(() => setOpen(null), []);
  // The menu reports itself closed after its item ran: a dialog that item opened stays open.
  const closeMenu = useCallback(() => setOpen((current) => (current?.kind === 'menu' ? null : current)), []);

  const run = useCallback(async (key: MessageActionKey, bubble: MessageBubble) => {
    setOpen(null);
    switch (key) {
      case 'copy':
        try {
          await copyText('content' in bubble ? bubble.content : '');
          toast.success(t('messageActions.copied'));
        } catch (error) {
          console.warn(TAG, 'error copy', error);
          toast.error(t('messageActions.copyFailed'));
        }
        return;
      case 'reply':
        options.onReply?.(bubble);
        return;
      case 'forward':
        if (!forwardFallbackInput(bubble, roomId)) toast.error(t('messageActions.forwardUnsupported'));
        else setOpen({ kind: 'forward', bubble });
        return;
      case 'share':
        await options.share?.(bubble).catch((error: unknown) => console.warn(TAG, 'error share', error));
        return;
      case 'recall':
        // Known before the store turns the bubble into its recall row, so that row offers the edit when drawn.
        if (bubble.type === 'text') recalled.current.set(bubble.id, bubble.content);
        try {
          await useChatStore.getState().recallMessage(roomId, bubble.id);
          toast.success(t('messageActions.recalled'));
        } catch (error) {
          recalled.current.delete(bubble.id);
          console.warn(TAG, 'error recall', error);
          toast.error(t('messageActions.recallFailed'));
        }
        return;
      case 'createTask':
        setOpen({ kind: 'task', bubble });
        return;
      case 'createMemo':
        setOpen({ kind: 'memo', bubble });
        return;
    }
  }, [options, roomId, t]);

  const actions = useMemo<MessageActionCallbacks>(() => ({
    onOpenMenu: (bubble, position) => setOpen({ kind: 'menu', bubble, position }),
    onDelete: (bubble) => setOpen({ kind: 'delete', bubble }),
    canReedit: (bubble) => !!options.onReedit && recalled.current.has(bubble.id),
    onReedit: (bubble) => {
      const text = recalled.current.get(bubble.id);
      if (text !== undefined) options.onReedit?.(text);
    },
  }), [options]);

  const onForwarded = (targets: ForwardTarget[]) => {
    if (targets.length > 1) {
      toast.success(t('filter.messages.forwardSuccess', { count: targets.length }));
      return;
    }
    const target = targets[0];
    if (!target) return;
    Promise.resolve()
      .then(() => useChatStore.getState().openWindow(forwardRoomId(target)))
      .catch((error: unknown) => {
        console.warn(TAG, 'error open forwarded room', error);
        toast.error(t('filter.messages.forwardOpenRoomFailed'));
      });
  };

  const deleteMessage = async (bubble: MessageBubble) => {
    setOpen(null);
    try {
      await useChatStore.getState().deleteMessage(roomId, bubble.id);
      toast.success(t('messageActions.deleted'));
    } catch (error) {
      console.warn(TAG, 'error delete', error);
      toast.error(t('messageActions.deleteFailed'));
    }
  };

  const bubble = open?.bubble;
  const customerId = room?.contactId?.trim() || room?.customerId?.trim() || undefined;
  const overlay = (
    <>
      {open?.kind === 'menu' && room && (
        <MessageActionMenu
          position={open.position}
          available={messageActionsFor(open.bubble, room, { restricted: restrictedActionsOf(room) }).filter((key) => key !== 'share' || !!options.share)}
          onAction={(key) => void run(key, open.bubble)}
          onClose={closeMenu}
          extraItems={options.extraMenuItems?.(open.bubble)}
        />
      )}
      {bubble && (
        <>
          <ForwardDialog
            open={open?.kind === 'forward'}
            onOpenChange={(next) => !next && close()}
            messageId={bubble.id}
            fallbackFor={(target) => forwardFallbackInput(bubble, target)!}
            loadSources={loadForwardSources}
            forward={forwardThroughChat}
            onForwarded={onForwarded}
          />
          <CreateTaskDialog
            open={open?.kind === 'task'}
            onOpenChange={(next) => !next && close()}
            defaultText={taskTextOf(bubble, t)}
            customer={{ roomId, ...(customerId ? { id: customerId } : {}), ...(room?.name ? { name: room.name } : {}) }}
            createTask={createTaskFromMessage}
            onCreated={(task) => void navigate?.(`/tasks?taskId=${encodeURIComponent(task.id)}`)}
          />
          <MemoDialog
            open={open?.kind === 'memo'}
            onOpenChange={(next) => !next && close()}
            defaultContent={memoTextOf(bubble, t)}
            save={async ({ content, reminderTime }) => {
              try {
                await createMemoFromMessage({ content, reminderTime, roomId, messageId: bubble.id, ...(customerId ? { customerId } : {}) });
                toast.success(t('filter.messages.todoCreated'));
              } catch (error) {
                toast.error(messageOf(error) || t('filter.messages.createTodoFailed'));
                throw error;
              }
            }}
          />
          <ActionDialog
            open={open?.kind === 'delete'}
            onOpenChange={(next) => !next && close()}
            title={t('dialogs.deleteMessage.title')}
            description={t('dialogs.deleteMessage.description')}
            testId="delete-message-dialog"
            footer={
              <>
                <button type="button" className={dialogButton()} onClick={close}>{t('dialogs.actions.cancel')}</button>
                <button type="button" className={dialogButton(true)} onClick={() => void deleteMessage(bubble)} data-testid="delete-message-confirm">{t('dialogs.actions.delete')}</button>
              </>
            }
          />
        </>
      )}
    </>
  );
  return { actions, overlay };
}
