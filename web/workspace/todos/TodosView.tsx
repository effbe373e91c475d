// The memos page: the memo list at the left (or the global search while it is open), the selected memo
// at the right, and the dialogs to create, edit and delete memos. A change of account or team starts
// the page afresh.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { useAuthStore } from '@/auth/auth-store';
import type { TodoItem } from '@/data/records';
import { ActionDialog, dialogButton } from '@/workspace/chat/actions/ActionDialog';
import { MemoDialog } from '@/workspace/chat/actions/MemoDialog';
import { useChatStore } from '@/workspace/chat/chat-store';
import { isServiceRoom } from '@/data/records/room-model';
import { MemoDetail } from './MemoDetail';
import { MemoList } from './MemoList';
import { memoScopeKey } from './todo-rules';
import { TODOS_LOAD_FAILED, useTodoStore } from './todo-store';
import { useLinkedRooms } from './use-linked-rooms';

export interface TodosViewProps {
  /** Opens the messages view; `chatRoomId` opens a customer's room there. */
  onOpenMessages(params?: { chatRoomId: string; expandPanel: boolean }): void;
  /** Focusing the memo search opens the global search. */
  onOpenGlobalSearch?(): void;
  isGlobalSearchOpen?: boolean;
  /** The global search panel, shown in the left column while `isGlobalSearchOpen`. */
  globalSearch?: ReactNode;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : '');
const CLOCK_TICK_MS = 30_000;

/** The clock the reminder colours are measured against, moved on now and then so a memo turns overdue on screen. */
function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), CLOCK_TICK_MS);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

export function TodosView({ onOpenMessages, onOpenGlobalSearch, isGlobalSearchOpen = false, globalSearch }: TodosViewProps) {
  const { t } = useTranslation(['todos', 'common']);
  const todos = useTodoStore((s) => s.todos);
  const errorMessage = useTodoStore((s) => s.errorMessage);
  const scope = useAuthStore((s) => memoScopeKey(s.authContext?.account?.id ?? s.tenantContext?.accountId, s.tenantContext?.currentTenantId));
  const rooms = useLinkedRooms(todos, scope);
  const roomsById = useMemo(() => new Map(rooms.map((room) => [room.id, room])), [rooms]);
  const now = useNow();
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [dialog, setDialog] = useState<{ memo: TodoItem | null } | null>(null);
  const [deleting, setDeleting] = useState<TodoItem | null>(null);

  useEffect(() => {
    void useChatStore.getState().loadRooms({ silent: true, source: 'todos-view' }).catch(() => undefined);
    void useTodoStore.getState().loadTodos();
  }, []);

  // A new account or team: nothing of the last one stays on the page.
  const lastScope = useRef(scope);
  useEffect(() => {
    if (lastScope.current === scope) return;
    lastScope.current = scope;
    setSelectedId(null);
    setDialog(null);
    setDeleting(null);
    useTodoStore.getState().resetForScopeChange();
    void useTodoStore.getState().loadTodos({ force: true });
  }, [scope]);

  useEffect(() => {
    if (errorMessage) toast.error(errorMessage === TODOS_LOAD_FAILED ? t('view.loadError') : errorMessage);
  }, [errorMessage, t]);

  const selected = todos.find((todo) => todo.id === selectedId) ?? null;

  const save = async (input: { content: string; reminderTime: Date | null }) => {
    const store = useTodoStore.getState();
    try {
      if (dialog?.memo) {
        await store.updateTodo(dialog.memo.id, { content: input.content, reminderTime: input.reminderTime });
        toast.success(t('view.updated'));
      } else {
        const created = await store.createTodo({ content: input.content, reminderTime: input.reminderTime });
        setSelectedId(created.id);
        toast.success(t('view.created'));
      }
    } catch (error) {
      toast.error(messageOf(error) || t('view.saveError'));
      throw error;
    }
  };

  const toggle = useCallback(
    async (todo: TodoItem) => {
      try {
        const next = await useTodoStore.getState().toggleStatus(todo.id, todo);
        toast.success(t(next.status === 'completed' ? 'view.markedCompleted' : 'view.markedInProgress'));
      } catch (error) {
        toast.error(messageOf(error) || t('view.statusError'));
      }
    },
    [t],
  );

  const remove = async (todo: TodoItem) => {
    setDeleting(null);
    try {
      await useTodoStore.getState().deleteTodo(todo.id);
      setSelectedId((current) => (current === todo.id ? null : current));
      toast.success(t('view.deleted'));
    } catch (error) {
      toast.error(messageOf(error) || t('view.deleteError'));
    }
  };

  const openRoom = useCallback(
    (todo: TodoItem, options: { expandPanel: boolean; force?: boolean } = { expandPanel: false }) => {
      const roomId = todo.relatedChatRoomId;
      if (!roomId) return;
      const room = roomsById.get(roomId);
      if (!room && !options.force) {
        toast.error(t('view.chatNotFound'));
        return;
      }
      if (room && isServiceRoom(room)) onOpenMessages({ chatRoomId: roomId, expandPanel: options.expandPanel });
      else onOpenMessages();
      const chat = useChatStore.getState();
      void (async () => {
        try {
          await chat.openWindow(roomId);
          await chat.activateWindow(roomId);
          if (todo.relatedMessageId) useChatStore.getState().setHighlightedMessage(roomId, todo.relatedMessageId);
        } catch {
          toast.error(t('view.chatNotFound'));
        }
      })();
    },
    [roomsById, onOpenMessages, t],
  );

  const actions = useMemo(
    () => ({ onEdit: (memo: TodoItem) => setDialog({ memo }), onToggle: (memo: TodoItem) => void toggle(memo), onDelete: setDeleting }),
    [toggle],
  );

  return (
    <div className="flex h-full min-h-0" data-testid="todos-view">
      <aside className="flex w-[340px] shrink-0 flex-col border-r bg-slate-50/60">
        {isGlobalSearchOpen && globalSearch ? (
          globalSearch
        ) : (
          <MemoList
            todos={todos}
            rooms={rooms}
            selectedId={selectedId}
            now={now}
            actions={actions}
            onSelect={(todo) => setSelectedId(todo.id)}
            onOpenRoom={(todo) => openRoom(todo, { expandPanel: false })}
            onCreate={() => setDialog({ memo: null })}
            {...(onOpenGlobalSearch ? { onSearchFocus: onOpenGlobalSearch } : {})}
          />
        )}
      </aside>
      <section className="min-w-0 flex-1 bg-white">
        {selected ? (
          <MemoDetail
            todo={selected}
            room={selected.relatedChatRoomId ? roomsById.get(selected.relatedChatRoomId) : undefined}
            now={now}
            onToggle={(todo) => void toggle(todo)}
            onEdit={(memo) => setDialog({ memo })}
            onDelete={setDeleting}
            onOpenRoom={openRoom}
          />
        ) : (
          <div className="flex h-full flex-col items-center justify-center gap-1 text-slate-400" data-testid="todos-empty">
            <p className="text-base font-medium text-slate-500">{t('view.emptyTitle')}</p>
            <p className="text-sm">{t('view.emptyDescriptionLine1')}</p>
            <p className="text-sm">{t('view.emptyDescriptionLine2')}</p>
          </div>
        )}
      </section>
      <MemoDialog open={!!dialog} onOpenChange={(open) => !open && setDialog(null)} memo={dialog?.memo ?? null} save={save} />
      <ActionDialog
        open={!!deleting}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={t('view.deleteDialogTitle')}
        description={t('view.deleteDialogDescription')}
        testId="memo-delete-dialog"
        footer={
          <>
            <button type="button" className={dialogButton()} onClick={() => setDeleting(null)}>{t('common:actions.cancel')}</button>
            <button type="button" className={dialogButton(true)} onClick={() => deleting && void remove(deleting)} data-testid="memo-delete-confirm">{t('view.deleteAction')}</button>
          </>
        }
      />
    </div>
  );
}
