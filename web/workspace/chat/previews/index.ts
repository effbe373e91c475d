// The texts of messages: list previews, localised system lines and the bubbles of the message list.
export type { BubbleContext, MessageTextContext, Translate } from './context';
export { eventDefaultText, isKnownEventName } from './event-texts';
export { formatFileSize } from './file-size';
export { formatMessagePreview, rawMessagePreview } from './message-preview';
export { replaceMemberIds } from './member-ids';
export { localizeSystemText } from './system-text';
export { toMessageBubble, type BubbleSource, type MessageBubble } from './message-bubble';
export { isLineGroupMemberEvent, memberEventActor, memberEventIds, messageEventName } from './member-events';
