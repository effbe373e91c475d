// When the page is driven by WebDriver (the shell's test build started with --automation; a release build
// never allows automation, so navigator.webdriver is never true there), the end-to-end tests reach the
// page's chat repository through window.__kovaChat. Nothing else changes: same repository, same policy.
import { createChatRepositoryAsync } from './create-chat-repository';
import type { SqliteChatRepository } from './chat-repository';

declare global {
  interface Window {
    __kovaChat?: { repository(): Promise<SqliteChatRepository> };
  }
}

if (typeof window !== 'undefined' && typeof navigator !== 'undefined' && navigator.webdriver === true) {
  window.__kovaChat = { repository: () => createChatRepositoryAsync() };
}
