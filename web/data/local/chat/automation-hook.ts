// The end-to-end tests reach the page's chat repository (the same one the data client uses) while
// WebDriver controls the page.
import { registerAutomationHooks } from '@/shell/automation-hooks';
import { createChatRepositoryAsync } from './create-chat-repository';

registerAutomationHooks({ chatRepository: () => createChatRepositoryAsync() });
