// The frame's side of the global search: whether it is open (Ctrl+K opens it on any page), the panel with the
// navigation of the workspace's views, and the message a result asked the messages page to open.
import { useCallback, useMemo, useState } from 'react';
import type { PendingSearchHit } from '@/workspace/messages/open-requests';
import { GlobalSearch } from '@/workspace/search/GlobalSearch';
import { useSearchStore } from '@/workspace/search/search-store';
import { useSearchShortcut } from '@/workspace/search/use-search-shortcut';
import type { NavigationParams, ViewKey } from './routes';

export function useFrameSearch(navigateTo: (view: ViewKey, params?: NavigationParams) => void) {
  const [open, setOpen] = useState(false);
  const [pendingHit, setPendingHit] = useState<PendingSearchHit | null>(null);
  const show = useCallback(() => setOpen(true), []);
  const close = useCallback(() => setOpen(false), []);
  useSearchShortcut(show);

  const panel = useMemo(
    () => (
      <GlobalSearch
        isOpen={open}
        onClose={close}
        onOpenMessageRoom={(target) => {
          setPendingHit({ roomId: target.roomId, messageId: target.messageId, sequence: target.sequence ?? null, keyword: target.keyword, token: target.token });
          navigateTo('messages');
        }}
        onNavigateToTask={(taskId) => navigateTo('task', { taskId })}
        onNavigateToTodo={() => navigateTo('todo')}
        onNavigateToMessagesView={() => navigateTo('messages')}
        onNavigateToCustomersView={() => navigateTo('customers')}
        onNavigateToCustomerProfile={(customerId) => navigateTo('customers', { customerId })}
        onNavigateToCustomerChatRoom={(roomId, expand) => navigateTo('messages', { chatRoomId: roomId, expandPanel: expand ? '1' : null })}
      />
    ),
    [open, close, navigateTo],
  );

  return {
    open,
    show,
    panel,
    pendingHit,
    hitHandled: useCallback(() => setPendingHit(null), []),
    /** A team switch: the panel closes and nothing of the old team's answers stays. */
    reset: useCallback(() => {
      setOpen(false);
      useSearchStore.getState().reset();
    }, []),
  };
}
