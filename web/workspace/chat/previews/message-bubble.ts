// A stored message as the message list draws it: which side, who sent it, and the fields of its kind.
import logo from '@/assets/logo/kova-mark.svg';
import { interpretMessageContent, type TemplateAction, type TemplateCard } from '@/data/content';
import { asObject, firstStr, str } from '@/utilities/json-values';
import type { ChatMessage } from '@/data/records/types';
import { canonicalRoomType } from '@/data/records/room-model';
import type { BubbleContext } from './context';
import { eventDefaultText, usableEventText } from './event-texts';
import { interpretContextOf } from './event-preview';
import { replaceMemberIds } from './member-ids';
import { isLineGroupMemberEvent, messageEventName } from './member-events';

/** A message as stored, plus the local picture or video a send in progress shows. */
export type BubbleSource = ChatMessage & { localPreviewUrl?: string };

export interface BubbleCommon {
  id: string;
  timestamp: string;
  isMine: boolean;
  direction: 'left' | 'right';
  senderId?: string;
  senderName: string;
  senderAvatar?: string;
  senderAvatarBg?: string;
  senderAvatarText?: string;
  status: ChatMessage['status'];
  flag?: number | string;
  readSequence?: number;
  nearMessageId?: string;
  structuredContent?: unknown;
}

export type BubbleKind =
    | { type: 'system' | 'recall' | 'text'; content: string }
    | { type: 'event'; content: string; eventName: string }
    | { type: 'image'; imageUrl: string; thumbnailUrl: string; width?: number; height?: number; fileId?: string }
    | {
        type: 'video';
        videoUrl: string;
        thumbUrl: string;
        fileName?: string;
        fileSizeBytes?: number;
        mimeType?: string;
        width?: number;
        height?: number;
        durationSeconds?: number;
        fileId?: string;
        localPreviewUrl?: string;
      }
    | { type: 'voice'; audioUrl: string; fileId?: string; durationSeconds?: number; mimeType?: string }
    | { type: 'file'; fileName: string; fileId?: string; fileSizeBytes?: number; fileUrl: string; mimeType?: string }
    | { type: 'sticker'; stickerUrl: string; fileId?: string; stickerId?: string; pkgId?: string }
    | {
        type: 'template';
        title: string;
        subtitle?: string;
        subTitle?: string;
        description?: string;
        coverUrl?: string;
        orientation?: TemplateCard['orientation'];
        statusBadge?: TemplateCard['statusBadge'];
        actions?: TemplateAction[];
      }
    | { type: 'location'; title?: string; address?: string; latitude: number; longitude: number; mapPreviewUrl?: string };

export type MessageBubble = BubbleCommon & BubbleKind;

export const ASSISTANT_SENDER_ID = 'system-assistant';
export const ASSISTANT_NAME = 'Kova小助手';
const TRANSFER_EVENTS = new Set(['TransferStart', 'TransferCancel', 'TransferComplete']);
const TRANSFER_DEFAULTS = new Set(['有新的服務換手請求', '已取消換手', '已完成換手']);

function isTransferRow(message: BubbleSource, context: BubbleContext): boolean {
  const name = messageEventName(message);
  return context.roomType === 'SERVICE_MEMBER' && message.type === 'event' && name !== undefined && TRANSFER_EVENTS.has(name);
}

const SERVICE_ACTION_WORDS = /^(開始|开始|取消|完成|start|cancel|complete)/i;

/** Cards that only drive the service flow: the room's own controls show them, the list does not. */
function isHiddenServiceCard(message: BubbleSource): boolean {
  if (message.type !== 'template') return false;
  const structured = asObject(message.structuredContent);
  if (structured) {
    const process = str(structured.type)?.toLowerCase() === 'process' ? asObject(structured.text) : undefined;
    if (process && str(process.event) === 'TransferStart') return true;
    if (firstStr(structured.module, asObject(structured.content)?.module) === 'ServiceTransfer') return true;
  }
  const card = message.template;
  const title = card?.title ?? '';
  const actions = card?.actions ?? [];
  const templateType = str(asObject(message.templateContent)?.type ?? structured?.templateType ?? structured?.type)?.toLowerCase();
  if (templateType === 'buttons' && /拔[幫帮]/.test(title)) return true;
  if (actions.length === 0 || !actions.every((a) => SERVICE_ACTION_WORDS.test((a.text ?? a.label ?? '').trim()))) return false;
  return /開始服務|結束服務|结束服务/.test(title) || actions.length === 1;
}

function isHidden(message: BubbleSource, context: BubbleContext): boolean {
  if (context.roomType === 'SERVICES') return isHiddenServiceCard(message);
  if (isTransferRow(message, context)) {
    const text = (message.event?.text ?? message.text ?? '').trim();
    return text === '' || TRANSFER_DEFAULTS.has(text);
  }
  return false;
}

function isCurrentUser(id: string | undefined, context: BubbleContext): boolean {
  if (!id) return false;
  if (id === context.currentUserId || context.currentUserIds?.has(id)) return true;
  const me = myDirectoryEntry(context);
  return !!me && (me.id === id || me.accountId === id || me.personRoomId === id);
}

function myDirectoryEntry(context: BubbleContext) {
  const me = context.currentUserId;
  if (!me) return undefined;
  return context.employeeDirectory?.find((e) => e && (e.id === me || e.accountId === me || e.personRoomId === me));
}

function directoryEntry(context: BubbleContext, id: string | undefined) {
  if (!id) return undefined;
  return context.employeeDirectory?.find((e) => e && (e.id === id || e.accountId === id || e.personRoomId === id));
}

function isMine(message: BubbleSource, kind: string, context: BubbleContext): boolean {
  if (kind === 'system' || kind === 'recall' || (message.type === 'event' && !isTransferRow(message, context))) return false;
  const sender = message.senderId;
  const room = context.roomType;
  if (room === 'SERVICES' && context.roomOwnerId) return sender !== context.roomOwnerId;
  const byUser = isCurrentUser(sender, context);
  if (room === 'SERVICE_MEMBER' || room === 'PERSON' || room === 'ACCOUNT_PERSON') return byUser || message.sender === 'agent' || message.sender === 'me';
  if (room === 'BUSINESS') return byUser || message.sender === 'me';
  return message.sender === 'agent' || message.sender === 'me';
}

function eventContent(message: BubbleSource, eventName: string, context: BubbleContext): string {
  const interpreted = interpretMessageContent(
    message.structuredContent,
    interpretContextOf(context, {
      senderId: message.senderId,
      senderName: message.senderName,
      roomName: context.roomName,
      transferRoomNameMap: context.transferRoomNameMap,
      bossServiceNumberId: context.bossServiceNumberId,
      bossServiceNumberName: context.bossServiceNumberName,
    }),
  );
  const structured = interpreted?.type === 'event' ? interpreted.text : message.event?.text;
  const stored = message.text?.trim();
  // A team room's handover line says which room; the generic default is only the last resort.
  const generic = isTransferRow(message, context) && TRANSFER_DEFAULTS.has((structured ?? '').trim()) && !!stored && stored !== eventName;
  if (usableEventText(structured, eventName) && !generic) return replaceMemberIds(structured, context);
  if (stored && stored !== eventName) return replaceMemberIds(stored, context);
  const actor = isCurrentUser(message.senderId, context)
    ? str(context.currentUserName)
    : str(directoryEntry(context, message.senderId)?.name) ?? str(message.senderName);
  const byActor: Record<string, (name: string) => string> = {
    AgentStart: (n) => `${n}開始服務`,
    AgentStop: (n) => `${n}結束服務`,
    SessionAutoTransfer: (n) => `當前客戶已自動分配給${n}秘書`,
    SessionMakeTransfer: (n) => `${n}強制接手服務`,
    SessionTransfer: (n) => `${n}主動接手服務`,
  };
  const make = Object.prototype.hasOwnProperty.call(byActor, eventName) ? byActor[eventName] : undefined;
  return replaceMemberIds(actor && make ? make(actor) : eventDefaultText(eventName), context);
}

interface Sender {
  senderName: string;
  senderAvatar?: string;
  senderAvatarBg?: string;
  senderAvatarText?: string;
}

function senderOf(message: BubbleSource, mine: boolean, context: BubbleContext): Sender {
  const room = context.roomType;
  const plainBg = room === 'LINE_GROUP' || room === 'SERVICE_MEMBER';
  if (mine) {
    const me = myDirectoryEntry(context);
    const name = str(me?.name) ?? str(context.currentUserName) ?? '我';
    return { senderName: name, senderAvatar: str(me?.avatarId), senderAvatarText: name.slice(0, 1) };
  }
  const isCustomer = room === 'SERVICES' && !!context.roomOwnerId && message.senderId === context.roomOwnerId;
  if (isCustomer) {
    const profile = context.customerProfile;
    const name = firstStr(profile?.remarkName, profile?.name, message.senderName, context.roomName) ?? '访客';
    return { senderName: name, senderAvatar: firstStr(profile?.avatarId, message.senderAvatar, context.roomAvatar), senderAvatarText: name };
  }
  const sourceContact = str(asObject(message.structuredContent)?.contactId);
  const byId = (id: string | undefined) => (id ? firstStr(context.contactInfoMap?.[id]?.name, context.memberInfoMap?.[id]?.name) : undefined);
  const directory = directoryEntry(context, message.senderId);
  const name = firstStr(byId(message.senderId), byId(sourceContact), directory?.name, message.senderName, context.roomName) ?? '访客';
  const contact = message.senderId ? context.contactInfoMap?.[message.senderId] : undefined;
  const assistant = message.senderId === ASSISTANT_SENDER_ID || name === ASSISTANT_NAME;
  const avatar =
    firstStr(directory?.avatarId, contact?.avatarId, message.senderAvatar) ??
    (assistant ? logo : room === 'LINE_GROUP' ? undefined : str(context.roomAvatar));
  return {
    senderName: name,
    senderAvatar: avatar,
    senderAvatarBg: plainBg ? undefined : context.roomAvatarBg,
    senderAvatarText: name.slice(0, 1) || context.roomAvatarText,
  };
}

function pendingActionText(action: TemplateAction, context: BubbleContext): TemplateAction {
  if (action.code !== 'TRANSFER_PROCESS_PENDING_ACTION') return action;
  const data = asObject(action.data);
  const sponsor = str(data?.sponsorId);
  if (!sponsor) return action;
  const text = isCurrentUser(sponsor, context) ? '取消' : '接續';
  return { ...action, text, label: text };
}

function kindFields(message: BubbleSource, kind: string, context: BubbleContext): BubbleKind {
  const a = message.attachment ?? {};
  const hasId = !!str(a.fileId);
  switch (kind) {
    case 'image': {
      const local = str(message.localPreviewUrl);
      return {
        type: 'image',
        imageUrl: local ?? (hasId ? '' : a.fileUrl ?? ''),
        thumbnailUrl: local ?? (hasId ? '' : a.thumbnailUrl ?? ''),
        width: a.width,
        height: a.height,
        fileId: a.fileId,
      };
    }
    case 'video': {
      const local = str(message.localPreviewUrl);
      return {
        type: 'video',
        videoUrl: str(a.fileUrl) ?? local ?? '',
        thumbUrl: str(a.thumbnailUrl) ?? local ?? '',
        fileName: a.fileName,
        fileSizeBytes: a.fileSize,
        mimeType: a.mimeType,
        width: a.width,
        height: a.height,
        durationSeconds: a.duration,
        fileId: a.fileId,
        localPreviewUrl: local,
      };
    }
    case 'voice':
      return { type: 'voice', audioUrl: a.fileUrl ?? '', fileId: a.fileId, durationSeconds: a.duration, mimeType: a.mimeType };
    case 'file':
      return {
        type: 'file',
        fileName: firstStr(a.fileName, message.text) ?? '附件',
        fileId: a.fileId,
        fileSizeBytes: a.fileSize,
        fileUrl: a.fileUrl ?? '',
        mimeType: a.mimeType,
      };
    case 'sticker':
      return { type: 'sticker', stickerUrl: a.fileUrl ?? '', fileId: a.fileId, stickerId: a.stickerId, pkgId: a.packageId };
    case 'template': {
      const interpreted = interpretMessageContent(message.structuredContent, interpretContextOf(context));
      const card = interpreted?.type === 'template' ? interpreted.template : message.template;
      return {
        type: 'template',
        title: firstStr(card?.title, message.template?.title) ?? '模板消息',
        subtitle: card?.subtitle,
        subTitle: card?.subTitle,
        description: card?.description,
        coverUrl: firstStr(card?.imageUrl, card?.coverUrl),
        orientation: card?.orientation,
        statusBadge: card?.statusBadge,
        actions: card?.actions?.map((action) => pendingActionText(action, context)),
      };
    }
    case 'recall':
      return { type: 'recall', content: str(message.text) ?? '已收回' };
    case 'location': {
      const place = message.location as { title?: string; address?: string; latitude?: number; longitude?: number; mapPreviewUrl?: string } | undefined;
      return {
        type: 'location',
        title: place?.title,
        address: place?.address,
        latitude: place?.latitude ?? 0,
        longitude: place?.longitude ?? 0,
        mapPreviewUrl: place?.mapPreviewUrl,
      };
    }
    case 'system':
      return { type: 'system', content: message.text ?? '' };
    default:
      return { type: 'text', content: message.text ?? '' };
  }
}

export function toMessageBubble(message: BubbleSource, given: BubbleContext = {}): MessageBubble {
  const context = { ...given, roomType: canonicalRoomType(given.roomType) };
  const hidden = isHidden(message, context);
  const eventName = messageEventName(message) ?? '';
  let kind: string = message.type;
  if ((message.sender === 'system' && message.type === 'text') || (message.type === 'event' && isLineGroupMemberEvent(message, context.roomType))) kind = 'system';
  if (hidden) kind = 'system';
  const mine = !hidden && isMine(message, kind, context);
  const common: BubbleCommon = {
    id: message.id,
    timestamp: new Date(message.createdAt).toISOString(),
    isMine: mine,
    direction: mine ? 'right' : 'left',
    senderId: message.senderId,
    ...senderOf(message, mine, context),
    status: message.status,
    flag: message.flag,
    readSequence: message.readSequence ?? message.sequence,
    nearMessageId: message.replyToId,
    structuredContent: message.structuredContent,
  };
  if (hidden) return { ...common, type: 'system', content: '' };
  if (kind === 'event') {
    const content = eventContent(message, eventName, context);
    if (isTransferRow(message, context)) return { ...common, type: 'text', content };
    return { ...common, type: 'event', content, eventName };
  }
  if (kind === 'system' && message.type === 'event') return { ...common, type: 'system', content: eventContent(message, eventName, context) };
  return { ...common, ...kindFields(message, kind, context) };
}
