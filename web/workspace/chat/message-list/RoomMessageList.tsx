// The message list of one room as the chat window shows it: the room's messages from the chat
// store as bubbles, older pages at the top without moving what the reader sees, the highlight, the
// unread divider and the tip that leads back to new messages.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useShallow } from 'zustand/react/shallow';
import type { ChatMessage, ChatRoom } from '@/data/records';
import { getCurrentActor, getCurrentServiceNumberId, getOwnIds } from '@/data/records/currentContext';
import { useChatStore } from '../chat-store';
import { MESSAGES_LOAD_FAILED } from '../message-actions';
import { usePreviewStore } from '../media';
import type { MessageBubble } from '../previews/message-bubble';
import { resendFailedMessage } from '../resend';
import { canonicalRoomType } from '@/data/records/room-model';
import type { BubbleActions } from './bubble-actions';
import { bubbleContextOf, bubbleRoomOf, buildListItems, createBubbleCache, buildRows, firstUnreadMessageId, type Identity, type ListTexts } from './list-items';
import { MessageList, type MessageListHandle } from './MessageList';
import { NewMessageTip, newSinceLeaving } from './NewMessageTip';
import { listPlaceholderOf, type ListPlaceholder } from './load-state';
import { LOAD_OLDER_PX, type ScrollMetrics, type ScrollSnapshot } from './scroll-rules';
import { uploadActions, useRoomUploads } from './uploads';

export interface RoomMessageListProps {
  roomId: string;
  active: boolean;
  /** The chat window's handlers for the bubbles' actions; the list supplies the ones it can do itself. */
  actions?: BubbleActions;
  searchWords?: readonly string[];
}

const NO_MESSAGES: ChatMessage[] = [];

function findRoom(s: ReturnType<typeof useChatStore.getState>, roomId: string): ChatRoom | undefined {
  return s.roomSnapshotsById[roomId] ?? s.rooms.find((r) => r.id === roomId) ?? s.robotRooms.find((r) => r.id === roomId) ?? s.lineGroupRooms.find((r) => r.id === roomId);
}

function useListTexts(): ListTexts {
  const { t } = useTranslation('chat');
  return useMemo(
    () => ({
      today: t('messageList.today'),
      yesterday: t('messageList.yesterday'),
      systemSender: t('messageList.systemSender'),
      deletedOriginal: t('messageList.deletedOriginal'),
      card: t('mediaPlaceholders.card'),
    }),
    [t],
  );
}

/** The divider's message, fixed when the room's first messages arrive, and gone once the user writes. */
function useUnreadDivider(roomId: string, room: ChatRoom | undefined, bubbles: readonly MessageBubble[]): string | null {
  const fixed = useRef<{ roomId: string; id: string | null; seen: Set<string> } | null>(null);
  if (fixed.current?.roomId !== roomId) fixed.current = null;
  if (!fixed.current && bubbles.length > 0) {
    fixed.current = { roomId, id: firstUnreadMessageId(bubbles, room?.unreadCount ?? 0, room?.lastReadMessageId), seen: new Set(bubbles.map((b) => b.id)) };
  }
  const current = fixed.current;
  if (!current?.id) return null;
  if (bubbles.some((b) => b.isMine && !current.seen.has(b.id))) current.id = null;
  return current.id;
}

export function RoomMessageList({ roomId, active, actions: given, searchWords }: RoomMessageListProps) {
  const messages = useChatStore((s) => s.messages[roomId] ?? NO_MESSAGES);
  const loadStatus = useChatStore((s) => s.messageLoadStatus[roomId]);
  const loadError = useChatStore((s) => s.messageErrorByRoom[roomId] ?? null);
  const olderStatus = useChatStore((s) => s.olderMessageLoadStatus[roomId]);
  const hasOlder = useChatStore((s) => s.messageHasOlder[roomId] ?? false);
  const highlightMap = useChatStore((s) => s.highlightedMessageByRoom);
  const room = useChatStore((s) => findRoom(s, roomId));
  const uploads = useRoomUploads(roomId);
  const texts = useListTexts();
  const list = useRef<MessageListHandle>(null);

  const identity = useMemo<Identity>(() => ({ ids: getOwnIds(), name: getCurrentActor().name }), []);
  // Sending or reading changes the room's preview and counts, not its bubbles: those are kept.
  const bubbleRoom = useChatStore(useShallow((s) => bubbleRoomOf(findRoom(s, roomId))));
  const context = useMemo(
    () => bubbleContextOf(bubbleRoom, { id: getCurrentActor().id || undefined, name: identity.name, identity, bossServiceNumberId: getCurrentServiceNumberId() || undefined }),
    [bubbleRoom, identity],
  );
  const bubbleOf = useMemo(() => createBubbleCache(), []);
  const items = useMemo(() => buildListItems(messages, context, identity, uploads, texts, bubbleOf), [messages, context, identity, uploads, texts, bubbleOf]);
  const bubbles = useMemo(() => items.flatMap((item) => (item.kind === 'bubble' ? [item.bubble] : [])), [items]);
  const firstUnread = useUnreadDivider(roomId, room, bubbles);
  const rows = useMemo(() => buildRows(items, firstUnread, new Date(), texts), [items, firstUnread, texts]);

  // A window opened without its first page asks for it.
  useEffect(() => {
    if (!loadStatus || loadStatus === 'idle') void useChatStore.getState().loadRoomMessages(roomId);
  }, [roomId, loadStatus]);

  // Highlight: each time the store names a message for this room, it is highlighted (again).
  const highlighted = highlightMap[roomId] ?? null;
  const highlightCount = useRef({ map: highlightMap, key: 0 });
  if (highlightCount.current.map !== highlightMap) highlightCount.current = { map: highlightMap, key: highlightCount.current.key + 1 };
  const highlightKey = highlightCount.current.key;
  const endHighlight = useCallback(() => useChatStore.getState().setHighlightedMessage(roomId, null), [roomId]);

  // Older pages: the position is captured before the load and restored once the rows are in. Older
  // messages can also arrive without the reader asking (the network's first page after the cached
  // one): a reader away from the bottom then keeps what they saw at their last scroll.
  const pendingRestore = useRef<ScrollSnapshot | null>(null);
  const lastSnapshot = useRef<ScrollSnapshot | null>(null);
  // The first item tells a prepend; the first row would not (the same day's date row stays first).
  const firstItemId = items[0]?.id;
  useLayoutEffect(() => {
    const snapshot = pendingRestore.current ?? (lastSnapshot.current?.anchor ? lastSnapshot.current : null);
    pendingRestore.current = null;
    if (snapshot) list.current?.restoreAfterPrepend(snapshot);
  }, [firstItemId]);
  // The browser reports a scroll with its next frame, and a page can come in before that: what the
  // reader sees is read again as the older rows reach the store, before they are drawn.
  useEffect(
    () =>
      useChatStore.subscribe((s, prev) => {
        if (s.messages[roomId]?.[0]?.id === prev.messages[roomId]?.[0]?.id) return;
        if (!pendingRestore.current && !lastSnapshot.current?.anchor) return;
        const now = list.current?.captureSnapshot() ?? null;
        if (pendingRestore.current) pendingRestore.current = now;
        else lastSnapshot.current = now;
      }),
    [roomId],
  );
  const loadOlder = useCallback(async () => {
    const s = useChatStore.getState();
    if (!s.messageHasOlder[roomId] || s.olderMessageLoadStatus[roomId] === 'loading' || s.messageLoadStatus[roomId] === 'loading' || pendingRestore.current) return;
    pendingRestore.current = list.current?.captureSnapshot() ?? null;
    await s.loadOlderRoomMessages(roomId);
    // Nothing came (a failure or no more): nothing to restore.
    if (useChatStore.getState().messages[roomId]?.[0]?.id === s.messages[roomId]?.[0]?.id) pendingRestore.current = null;
  }, [roomId]);

  // Auto-fill: a first page that does not fill the window pulls one older page, once per room.
  const filled = useRef(false);
  useEffect(() => {
    if (filled.current || loadStatus !== 'success' || !hasOlder || olderStatus === 'loading' || rows.length === 0) return;
    const metrics = list.current?.getMetrics();
    if (!metrics || metrics.scrollHeight - metrics.clientHeight > LOAD_OLDER_PX) return;
    filled.current = true;
    void loadOlder();
  }, [loadStatus, hasOlder, olderStatus, rows.length, loadOlder]);

  // The tip: how many bubbles came since the reader left the bottom.
  const [away, setAway] = useState<{ lastId: string | null } | null>(null);
  const lastBubbleId = bubbles[bubbles.length - 1]?.id ?? null;
  const onScrollChange = useCallback(
    (metrics: ScrollMetrics) => {
      // What the reader sees now is what stays when older rows come in, also while a page is on its way.
      const snapshot = list.current?.captureSnapshot() ?? null;
      lastSnapshot.current = snapshot;
      if (pendingRestore.current && snapshot) pendingRestore.current = snapshot;
      setAway((prev) => (metrics.atBottom ? null : prev ?? { lastId: lastBubbleId }));
    },
    [lastBubbleId],
  );
  const backToLatest = useCallback(() => {
    list.current?.scrollToBottom('smooth');
    setAway(null);
  }, []);

  const actions = useMemo<BubbleActions>(
    () => ({
      onLocateReply: (messageId) => useChatStore.getState().setHighlightedMessage(roomId, messageId),
      onImageClick: (bubble) =>
        usePreviewStore.getState().open({
          id: bubble.fileId ?? bubble.id,
          name: '',
          url: bubble.imageUrl || bubble.thumbnailUrl,
          previewUrl: bubble.thumbnailUrl || undefined,
          type: 'image',
          fileId: bubble.fileId,
          width: bubble.width,
          height: bubble.height,
        }),
      onResend: (bubble) => void resendFailedMessage(roomId, bubble.id),
      onCancelUpload: uploadActions.cancel,
      onRetryUpload: uploadActions.retry,
      onRemoveUpload: uploadActions.remove,
      ...given,
    }),
    [roomId, given],
  );

  return (
    <div className="relative h-full min-h-0" data-testid="message-list" data-room-id={roomId}>
      <MessageList
        ref={list}
        listKey={roomId}
        rows={rows}
        active={active}
        roomType={canonicalRoomType(room?.roomType)}
        currentUserIds={identity.ids}
        members={room?.members}
        memberCount={room?.memberCount}
        actions={actions}
        searchWords={searchWords}
        highlightedMessageId={highlighted}
        highlightKey={highlightKey}
        onHighlightEnd={endHighlight}
        onScrollChange={onScrollChange}
        onTopReached={() => void loadOlder()}
      />
      <ListPlaceholderView kind={listPlaceholderOf(loadStatus, rows.length)} error={loadError} roomId={roomId} />
      {olderStatus === 'loading' && <OlderLoading />}
      {away && <NewMessageTip count={newSinceLeaving(bubbles, away.lastId)} onClick={backToLatest} />}
    </div>
  );
}

/** Drawn over the empty list: the first page loading, its failure with a retry, or a room without messages. */
function ListPlaceholderView({ kind, error, roomId }: { kind: ListPlaceholder; error: string | null; roomId: string }) {
  const { t } = useTranslation('chat');
  if (!kind) return null;
  const failed = t('messageList.loadFailed');
  return (
    <div className="absolute inset-0 flex flex-col items-center justify-center gap-2 text-sm text-slate-400" role="status" data-testid={`message-list-${kind}`}>
      {kind === 'loading' && t('messageList.loadingFirst')}
      {kind === 'empty' && t('fallback.noMessage')}
      {kind === 'error' && (
        <>
          <span className="text-slate-600">{failed}</span>
          {error && error !== failed && error !== MESSAGES_LOAD_FAILED && <span className="max-w-[80%] truncate text-xs">{error}</span>}
          <button type="button" className="rounded border border-slate-300 px-3 py-1 text-xs text-slate-600 hover:bg-slate-100" data-testid="message-list-retry"
            onClick={() => void useChatStore.getState().loadRoomMessages(roomId, { force: true })}>
            {t('messageList.retry')}
          </button>
        </>
      )}
    </div>
  );
}

function OlderLoading() {
  const { t } = useTranslation('chat');
  return (
    // Drawn over the list, not in it: rows that moved down and back up would jump under the reader.
    <div className="pointer-events-none absolute inset-x-0 top-0 py-2 text-center text-xs text-slate-400" role="status" data-testid="message-list-loading-older">
      {t('messageList.loadingOlder')}
    </div>
  );
}
