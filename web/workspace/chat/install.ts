// Connects the chat store to the page's data client once the client exists. When the page is driven
// by WebDriver (only the shell's test build allows automation), the end-to-end tests reach the store
// through the automation hook `chatStore`; nothing else differs.
import { registerAutomationHooks } from '@/shell/automation-hooks';
import { getDbClient } from '@/data/database';
import { syncLineGroupRooms } from '@/data/sync/line-group-rooms';
import { backendRoomPages, installChatData, type AuthFacade, type ChatFacade, type CrmFacade } from './chat-data';
import { useChatStore } from './chat-store';
import { installNuboChatAccess } from '@/nubo/host/nubo-chat-access';
import { nuboChatAccess } from './nubo-chat-access';

const pages = backendRoomPages(getDbClient, async (options) => syncLineGroupRooms(await getDbClient(), options));

export function installChatStore(client: () => { chat: ChatFacade; crm: CrmFacade; auth: AuthFacade }): void {
  installChatData(() => {
    const { chat, crm, auth } = client();
    return { chat, crm, auth, pages };
  });
  installNuboChatAccess(nuboChatAccess);
  registerAutomationHooks({ chatStore: () => useChatStore });
}
