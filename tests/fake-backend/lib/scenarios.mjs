// The scenarios a test can switch to: the demo data with live logins and offline queues, or nothing at all.
import { accountHandlers } from './account-profile.mjs';
import { attachmentHandlers } from './attachments.mjs';
import { offlineHandlers } from './offline-queue.mjs';
import { sessionHandlers } from './sessions.mjs';
import { stickerHandlers } from './stickers.mjs';
import { updateHandlers } from './update-offer.mjs';
import { workspaceHandlers } from './workspace/index.mjs';

export const scenarios = {
  demo: () => ({ handlers: { ...workspaceHandlers, ...sessionHandlers, ...offlineHandlers, ...accountHandlers, ...attachmentHandlers, ...stickerHandlers, ...updateHandlers } }),
  empty: () => ({ handlers: {} }),
};
