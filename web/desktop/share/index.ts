export { shareChatMessage, type ShareFeedback } from './share-message';
export { isShareableMessage, SHARE_TITLE, sharedFileName, shareTextOf, type ShareableMessage } from './share-text';
