// The message list of a chat window.
export { RoomMessageList, type RoomMessageListProps } from './RoomMessageList';
export { MessageList, type MessageListHandle, type MessageListProps } from './MessageList';
export type { BubbleActions } from './bubble-actions';
export type { ScrollMetrics, ScrollSnapshot } from './scroll-rules';
