// Where a search result takes the user: a message's room scrolled to the message, a task, a memo, a
// customer's room or profile. Every navigation records the query in the recent keywords first.
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { ChatMessage } from '@/data/records';
import { useChatStore } from '@/workspace/chat/chat-store';
import { customersApi } from '@/workspace/customers/customers-store';
import { messageToken, type FileHit } from './search-rules';
import { useSearchStore } from './search-store';

const TAG = '[SearchResults]';

/** What a message result opens: the room, the message, its sequence, and the query to mark in it. */
export interface MessageTarget {
  roomId: string;
  messageId: string;
  sequence?: number;
  keyword?: string;
  token: string;
}

/** The navigation a page gives the panel; each is optional, and the panel falls back where the Part of the workspace allows it. */
export interface SearchNavigation {
  onOpenMessageRoom?(target: MessageTarget): void;
  onNavigateToTask?(taskId: string): void;
  onNavigateToTodo?(todoId: string): void;
  onNavigateToMessagesView?(): void;
  onNavigateToCustomersView?(): void;
  onNavigateToCustomerProfile?(customerId: string): void;
  onNavigateToCustomerChatRoom?(roomId: string, expandPanel: boolean): void;
}

export function useSearchNavigation(navigation: SearchNavigation, close: () => void) {
  const { t } = useTranslation('search');
  const store = () => useSearchStore.getState();
  const record = () => store().recordHistory(store().query);

  const openMessage = async (target: Omit<MessageTarget, 'token' | 'keyword'>) => {
    const keyword = store().query.trim() || undefined;
    const full: MessageTarget = { ...target, keyword, token: messageToken(target.roomId, target.messageId, target.sequence, Date.now()) };
    console.info(TAG, 'message result navigate', full);
    if (navigation.onOpenMessageRoom) {
      await record();
      close();
      // The panel goes first: the page it stood in may hand its column back before the room opens.
      await Promise.resolve();
      navigation.onOpenMessageRoom(full);
      return;
    }
    navigation.onNavigateToMessagesView?.();
    const chat = useChatStore.getState();
    await chat.openWindow(full.roomId);
    chat.setActiveWindow(full.roomId);
    if (typeof full.sequence === 'number') await chat.loadMessagesAroundSequence(full.roomId, { sequence: full.sequence, messageId: full.messageId });
    chat.setHighlightedMessage(full.roomId, full.messageId);
    await record();
    close();
  };

  const customer = (id: string) => store().answers.customers.find((c) => c.id === id);

  const openCustomerChat = async (id: string, expandPanel: boolean) => {
    const found = customer(id);
    if (!found) return;
    await record();
    const room = await customersApi().resolveChatRoom({ id, chatRoomId: found.chatRoomId, serviceNumberId: found.serviceNumberId }).catch(() => null);
    if (!room) {
      toast.error(t('states.chatRoomNotFound'));
      return;
    }
    if (navigation.onNavigateToCustomerChatRoom) navigation.onNavigateToCustomerChatRoom(room, expandPanel);
    else {
      navigation.onNavigateToMessagesView?.();
      const chat = useChatStore.getState();
      await chat.openWindow(room);
      chat.setActiveWindow(room);
    }
    close();
  };

  return {
    openMessage: (message: ChatMessage, groupRoomId: string) =>
      openMessage({ roomId: message.roomId || groupRoomId, messageId: message.id, sequence: typeof message.sequence === 'number' ? message.sequence : undefined }),
    openFile: (file: FileHit) => openMessage({ roomId: file.roomId, messageId: file.messageId || file.id, sequence: typeof file.sequence === 'number' ? file.sequence : undefined }),
    openTask: async (id: string) => {
      await record();
      navigation.onNavigateToTask?.(id);
      close();
    },
    openTodo: async (id: string) => {
      await record();
      navigation.onNavigateToTodo?.(id);
      close();
    },
    openCustomerChat: (id: string) => openCustomerChat(id, false),
    openCustomerAvatar: async (id: string) => {
      if (navigation.onNavigateToCustomerChatRoom) return openCustomerChat(id, true);
      await record();
      if (navigation.onNavigateToCustomerProfile) navigation.onNavigateToCustomerProfile(id);
      else navigation.onNavigateToCustomersView?.();
      close();
    },
  };
}
