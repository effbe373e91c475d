// One row of the list: a day, the unread divider, an upload in progress or a message with its
// avatar, time, sending and failed state and read state.
import { memo, useRef, type PointerEvent } from 'react';
import { useRowT } from './list-texts';
import type { RoomMember } from '@/data/records';
import type { BubbleActions } from './bubble-actions';
import { BubbleContent } from './bubbles/BubbleContent';
import { FileBubble } from './bubbles/FileBubble';
import { ImageBubble } from './bubbles/ImageBubble';
import { PillBubble } from './bubbles/PillBubble';
import { ReadDots, useReadStateTexts } from './bubbles/ReadDots';
import { ReplyQuote } from './bubbles/ReplyQuote';
import { SenderAvatar } from './bubbles/SenderAvatar';
import { clockText } from './file-card';
import { isPill, sameRow, type ListRow } from './list-items';
import { readStateOf, showsReadState, type ReadCounts } from './read-state';
import { cn } from '@/ui/cn';

export interface RowContext {
  roomType?: string;
  currentUserIds: ReadonlySet<string>;
  members?: readonly RoomMember[] | null;
  memberCount?: number;
  actions: BubbleActions;
  searchWords?: readonly string[];
  readCounts?(messageId: string): ReadCounts | undefined;
}

const LONG_PRESS_MS = 500;
const SYSTEM_ROOMS = new Set(['SYSTEM', 'KOVA_SYSTEM', 'BRELO_SYSTEM']);

function useLongPress(open: (x: number, y: number) => void) {
  const timer = useRef<number | undefined>(undefined);
  const clear = () => window.clearTimeout(timer.current);
  return {
    onPointerDown: (event: PointerEvent) => {
      if (event.button !== 0) return;
      const { clientX, clientY } = event;
      clear();
      timer.current = window.setTimeout(() => open(clientX, clientY), LONG_PRESS_MS);
    },
    onPointerUp: clear,
    onPointerLeave: clear,
    onPointerCancel: clear,
  };
}

function BubbleRow({ row, ctx, highlighted }: { row: Extract<ListRow, { type: 'bubble' }>; ctx: RowContext; highlighted: boolean }) {
  const t = useRowT();
  const readTexts = useReadStateTexts();
  const { bubble, reply } = row.item;
  const { actions } = ctx;
  const openMenu = (x: number, y: number) => actions.onOpenMenu?.(bubble, { x, y });
  const press = useLongPress(openMenu);
  const gap = row.tight ? 'pb-1' : row.spaced ? 'pb-4' : 'pb-3';
  if (isPill(bubble)) {
    const reedit = bubble.type === 'recall' && actions.canReedit?.(bubble) ? () => actions.onReedit?.(bubble) : undefined;
    return (
      <div className={cn(gap, highlighted && 'message-list-highlight')} data-message-id={bubble.id}>
        <PillBubble text={'content' in bubble ? bubble.content : ''} onReedit={reedit} />
      </div>
    );
  }
  const mine = bubble.isMine;
  const readState =
    mine && showsReadState(ctx.roomType)
      ? readStateOf({ sequence: bubble.readSequence, roomType: ctx.roomType, currentUserIds: ctx.currentUserIds, members: ctx.members, counts: ctx.readCounts?.(bubble.id) }, readTexts)
      : null;
  return (
    <div
      className={cn('flex gap-2 px-4', gap, mine && 'flex-row-reverse', highlighted && 'message-list-highlight rounded bg-amber-50')}
      data-message-id={bubble.id}
      data-testid="message-list-bubble"
    >
      {!mine &&
        (row.showAvatar ? (
          <SenderAvatar
            avatar={bubble.senderAvatar}
            avatarText={bubble.senderAvatarText}
            avatarBg={bubble.senderAvatarBg}
            name={bubble.senderName}
            senderId={bubble.senderId}
            systemRoom={SYSTEM_ROOMS.has(ctx.roomType ?? '')}
          />
        ) : (
          <span className="w-9 shrink-0" />
        ))}
      <div className={cn('flex min-w-0 max-w-[75%] flex-col', mine ? 'items-end' : 'items-start')}>
        {row.showName && <span className="mb-0.5 text-xs text-slate-400">{bubble.senderName || t('messageList.visitor')}</span>}
        <div
          className="flex flex-col"
          onContextMenu={(event) => {
            if (!actions.onOpenMenu) return;
            event.preventDefault();
            openMenu(event.clientX, event.clientY);
          }}
          {...press}
        >
          {reply && <ReplyQuote reply={reply} asCard={bubble.type === 'image'} onLocate={bubble.nearMessageId ? () => actions.onLocateReply?.(bubble.nearMessageId!) : undefined} />}
          <BubbleContent bubble={bubble} actions={actions} searchWords={ctx.searchWords} />
        </div>
        <div className={cn('mt-0.5 flex items-center gap-1 text-[11px] text-slate-400', mine && 'flex-row-reverse')}>
          <span>{clockText(bubble.timestamp)}</span>
          {bubble.status === 'sending' && <span className="h-3 w-3 animate-spin rounded-full border border-slate-300 border-t-transparent" role="status" aria-label={t('messageList.sending')} />}
          {readState && <ReadDots state={readState} />}
        </div>
        {bubble.status === 'failed' && (
          <div className="mt-1 flex items-center gap-2 text-xs text-rose-500" data-testid="message-list-failed">
            <span aria-hidden>⚠</span>
            <span>{t('messageList.sendFailed')}</span>
            <button type="button" className="hover:underline" onClick={() => actions.onDelete?.(bubble)}>
              {t('messageList.delete')}
            </button>
            <button type="button" className="hover:underline" onClick={() => actions.onResend?.(bubble)}>
              {t('messageList.resend')}
            </button>
          </div>
        )}
      </div>
    </div>
  );
}

function UploadRow({ row, ctx }: { row: Extract<ListRow, { type: 'upload' }>; ctx: RowContext }) {
  const t = useRowT();
  const { upload } = row.item;
  const { actions } = ctx;
  const stopped = upload.status === 'failed' || upload.status === 'cancelled';
  const progress = stopped ? undefined : { progress: upload.progress, onCancel: actions.onCancelUpload ? () => actions.onCancelUpload!(upload.clientId) : undefined };
  return (
    <div className="flex flex-col items-end px-4 pb-3" data-testid="message-list-upload" data-upload-status={upload.status}>
      {upload.kind === 'image' ? (
        <ImageBubble imageUrl={upload.previewUrl ?? ''} thumbnailUrl={upload.previewUrl ?? ''} width={upload.width} height={upload.height} upload={progress} />
      ) : (
        <FileBubble fileName={upload.fileName} fileSizeBytes={upload.size} mimeType={upload.mimeType} upload={progress} />
      )}
      {stopped && (
        <div className="mt-1 flex items-center gap-2 text-xs text-rose-500">
          <span>{t('messageList.sendFailed')}</span>
          <button type="button" className="hover:underline" onClick={() => actions.onRemoveUpload?.(upload.clientId)}>
            {t('messageList.delete')}
          </button>
          <button type="button" className="hover:underline" onClick={() => actions.onRetryUpload?.(upload.clientId)}>
            {t('messageList.video.retry')}
          </button>
        </div>
      )}
    </div>
  );
}

export const MessageRow = memo(function MessageRow({ row, ctx, highlighted }: { row: ListRow; ctx: RowContext; highlighted: boolean }) {
  const t = useRowT();
  switch (row.type) {
    case 'date':
      return (
        <div className="flex justify-center py-2" data-testid="message-list-date">
          <span className="rounded-full bg-slate-200/70 px-3 py-0.5 text-xs text-slate-500">{row.label}</span>
        </div>
      );
    case 'divider':
      return (
        <div className="flex items-center gap-2 px-4 py-3 text-xs text-sky-600" data-testid="message-list-unread-divider">
          <span className="h-px flex-1 bg-sky-200" />
          {t('messageList.unreadDivider')}
          <span className="h-px flex-1 bg-sky-200" />
        </div>
      );
    case 'upload':
      return <UploadRow row={row} ctx={ctx} />;
    case 'bubble':
      return <BubbleRow row={row} ctx={ctx} highlighted={highlighted} />;
  }
}, (before, after) => before.ctx === after.ctx && before.highlighted === after.highlighted && sameRow(before.row, after.row));
