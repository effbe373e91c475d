// Connects the chat store to the page's data client once the client exists. When the page is driven
// by WebDriver (only the shell's test build allows automation), the end-to-end tests read the store
// through window.__kovaChatStore; nothing else differs.
import { getDbClient } from '@/data/database';
import { syncLineGroupRooms } from '@/data/sync/line-group-rooms';
import { backendRoomPages, installChatData, type AuthFacade, type ChatFacade, type CrmFacade } from './chat-data';
import { useChatStore } from './chat-store';

declare global {
  interface Window {
    __kovaChatStore?: typeof useChatStore;
  }
}

const pages = backendRoomPages(async (options) => syncLineGroupRooms(await getDbClient(), options));

export function installChatStore(client: () => { chat: ChatFacade; crm: CrmFacade; auth: AuthFacade }): void {
  installChatData(() => {
    const { chat, crm, auth } = client();
    return { chat, crm, auth, pages };
  });
  if (typeof window !== 'undefined' && typeof navigator !== 'undefined' && navigator.webdriver === true) window.__kovaChatStore = useChatStore;
}
