// Handover process cards in a chat window: whether the room shows a card still waiting, how often viewing
// the room may bring the cards up to date (once per 180000 ms for the same room and viewer), and what a
// button inside a template or process card asks for. Malformed data asks for nothing.
import type { TemplateAction } from '@/data/content';
import { asObject, isObj, str, type Obj } from '@/utilities/json-values';
import type { ChatMessage } from '@/data/records';

export const CARD_SYNC_INTERVAL_MS = 180_000;

/** A process card (structured content of type "process") whose text names a TransferStart still at Start. */
export function isOpenTransferCard(message: Pick<ChatMessage, 'structuredContent'>): boolean {
  const content = asObject(message.structuredContent);
  if (!content || str(content.type)?.toLowerCase() !== 'process') return false;
  const card = asObject(content.text);
  return card?.event === 'TransferStart' && card.status === 'Start';
}

/** Remembers when each room and viewer last synchronised on view; answers whether another may run now. */
export function createSyncGate(interval = CARD_SYNC_INTERVAL_MS) {
  const last = new Map<string, number>();
  return (roomId: string, viewer: string, now: number): boolean => {
    const key = `${roomId}\u0000${viewer}`;
    const previous = last.get(key);
    if (previous !== undefined && now - previous < interval) return false;
    last.set(key, now);
    return true;
  };
}

export type CardAction =
  | { kind: 'openMerge'; sourceRoomId: string }
  | { kind: 'handover'; cancel: boolean }
  | { kind: 'execute'; postbackData: unknown; targetRoomId?: string };

/** The request of a card button; the sponsor check decides a handover button without a kind. */
export function cardActionOf(action: Pick<TemplateAction, 'code' | 'data'>, isMe: (id: string | undefined) => boolean): CardAction | null {
  const data = typeof action.data === 'string' ? asObject(action.data) : isObj(action.data) ? action.data : undefined;
  if (!data) return null;
  switch (action.code) {
    case 'OPEN_MERGE_DETAIL': {
      const sourceRoomId = str(data.sourceRoomId);
      return sourceRoomId ? { kind: 'openMerge', sourceRoomId } : null;
    }
    case 'TRANSFER_PROCESS_PENDING_ACTION': {
      const kind = str(data.kind);
      if (kind === 'cancel') return { kind: 'handover', cancel: true };
      if (kind === 'accept') return { kind: 'handover', cancel: false };
      return { kind: 'handover', cancel: isMe(str(data.sponsorId)) };
    }
    case 'EXECUTE_PROCESS_ACTION': {
      const postbackData = data.postbackData;
      if (postbackData === undefined || postbackData === null || postbackData === '') return null;
      const targetRoomId = str(data.targetRoomId);
      return { kind: 'execute', postbackData, ...(targetRoomId ? { targetRoomId } : {}) };
    }
    default:
      return null;
  }
}

/** The room a card is about: `roomId` in its text or content, their own content or text, else at its top. */
export function roomIdInCard(structured: unknown): string | undefined {
  const top = asObject(structured);
  if (!top) return undefined;
  const layers: Obj[] = [];
  for (const key of ['text', 'content'] as const) {
    const layer = asObject(top[key]);
    if (!layer) continue;
    layers.push(layer);
    for (const inner of ['content', 'text'] as const) {
      const nested = asObject(layer[inner]);
      if (nested) layers.push(nested);
    }
  }
  layers.push(top);
  for (const layer of layers) {
    const id = str(layer.roomId);
    if (id) return id;
  }
  return undefined;
}
