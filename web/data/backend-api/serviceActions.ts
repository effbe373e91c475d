// Service sessions of a room (start, stop, handovers, takeovers), process cards and the AI helpers.
import { callSiteOperations, chatRoomOperations, type OperationRecord } from '../../transport/operations';
import { interpretMessageContent, normalizeSessionStatus, type SessionStatus } from '../records';
import { isObj, num, text, trimmed, type Obj } from '@/utilities/values';
import { callOperation, dataObject, finiteNumber, isEmptyData, itemsOf, requireSuccess } from './envelope';

export interface ServiceRoomState {
  roomId: string;
  sessionStatus?: SessionStatus;
  sessionId?: string;
  agentId?: string;
  customerId?: string;
  serviceStartedAt?: unknown;
  serviceTime?: unknown;
  isTransfer: boolean;
  transferReason?: string;
  useConsultAI: boolean | null;
  useAssistAI: boolean | null;
}

export interface TransferReminder {
  id: string;
  roomId: string;
  roomName: string;
  sponsorName: string;
  reason: string;
  /** The sponsor's own words beside the reason, when they typed any. */
  reasonText: string;
  roomAvatarId: string | null;
  sponsorId: string | null;
  acceptorId: string | null;
  serviceNumberId: string | null;
  createTime: unknown;
  updateTime: unknown;
}

export interface ProcessCardItem {
  id: string;
  messageId?: string;
  roomId?: string;
  bizStatus?: string;
  updateTime?: number;
}

export interface ProcessActionResult {
  status?: string;
  processCardId?: string;
  actionTime?: number;
  acceptorId?: string | null;
  displayStatus?: string;
  roomId?: string | null;
}

export interface AiSuggestion {
  id: string;
  content: string;
  sendTime: number;
  senderId?: string;
  senderName?: string;
  sessionId?: string;
}

export interface ConsultMessage {
  id: string;
  messageId?: string;
  content?: unknown;
  sendTime?: unknown;
  senderId?: string;
  senderName?: string;
  sourceType?: string;
  roomId?: string;
}

type Request = Record<string, unknown>;

async function act(operation: OperationRecord, request: Request, failure: string, needData = false): Promise<unknown> {
  const envelope = await callOperation(operation, { request });
  requireSuccess(envelope, failure, { needData });
  return envelope.data;
}

export const agentStart = async (request: Request): Promise<void> => void (await act(callSiteOperations.agentStart, request, '接手服務失敗', true));
export const agentStop = async (request: Request): Promise<void> => void (await act(callSiteOperations.agentStop, request, '結束服務失敗'));
export const transferMake = async (roomId: string): Promise<void> => void (await act(callSiteOperations.transferMake, { roomId }, '強制接手失敗'));
export const transferRobotMake = async (roomId: string): Promise<void> =>
  void (await act(callSiteOperations.transferRobotMake, { roomId }, '機器人接手失敗'));
export const transferStart = async (request: Request): Promise<void> => void (await act(callSiteOperations.transferStart, request, '發起換手失敗'));
export const transferCancel = async (roomId: string): Promise<void> => void (await act(callSiteOperations.transferCancel, { roomId }, '取消換手失敗'));
export const transferComplete = async (roomId: string): Promise<void> =>
  void (await act(callSiteOperations.transferComplete, { roomId }, '完成換手失敗'));
export const consultRobotSend = async (request: Request): Promise<void> =>
  void (await act(chatRoomOperations.consultRobotSend, request, '發送 AI 諮詢訊息失敗'));

const trimmedOrEmpty = (value: unknown) => trimmed(value) ?? '';
const textOrNull = (value: unknown) => text(value) ?? null;

function mapTransferReminder(item: Obj): TransferReminder {
  return {
    id: trimmedOrEmpty(item.id),
    roomId: trimmedOrEmpty(item.roomId),
    roomName: trimmedOrEmpty(item.roomName),
    sponsorName: trimmedOrEmpty(item.sponsorName),
    reason: trimmedOrEmpty(item.reason),
    reasonText: trimmedOrEmpty(item.reasonText),
    roomAvatarId: textOrNull(item.roomAvatarId),
    sponsorId: textOrNull(item.sponsorId),
    acceptorId: textOrNull(item.acceptorId),
    serviceNumberId: textOrNull(item.serviceNumberId),
    createTime: item.createTime ?? null,
    updateTime: item.updateTime ?? null,
  };
}

export async function transferList(serviceNumberId: string): Promise<TransferReminder[]> {
  const data = await act(callSiteOperations.transferList, { serviceNumberId }, '取得接續列表失敗');
  return (Array.isArray(data) ? data : []).filter(isObj).map(mapTransferReminder);
}

const flagOrNull = (value: unknown): boolean | null => (typeof value === 'boolean' ? value : null);

export async function serviceRoomCheck(roomId: string): Promise<ServiceRoomState> {
  const data = (await act(chatRoomOperations.serviceRoomCheck, { roomId }, '檢查服務狀態失敗', true)) as Obj;
  const session = isObj(data.lastSession) ? data.lastSession : {};
  const state: ServiceRoomState = {
    roomId: text(data.roomId) ?? roomId,
    isTransfer: data.isTransfer === true,
    useConsultAI: flagOrNull(data.useConsultAI),
    useAssistAI: flagOrNull(data.useAssistAI),
  };
  const status = normalizeSessionStatus(session.status);
  if (status) state.sessionStatus = status;
  if (text(session.id)) state.sessionId = session.id as string;
  if (text(session.agentId)) state.agentId = session.agentId as string;
  if (text(session.customerId)) state.customerId = session.customerId as string;
  if (session.startTime !== undefined && session.startTime !== null) state.serviceStartedAt = session.startTime;
  if (session.serviceTime !== undefined && session.serviceTime !== null) state.serviceTime = session.serviceTime;
  if (text(data.transferReason)) state.transferReason = data.transferReason as string;
  return state;
}

export async function executeProcessAction(postbackData: unknown): Promise<ProcessActionResult> {
  const envelope = await callOperation(callSiteOperations.executeProcessAction, { request: { postbackData } });
  requireSuccess(envelope, '執行流程卡操作失敗');
  if (!isObj(envelope.data)) return {};
  const d = envelope.data;
  const out: ProcessActionResult = {};
  if (typeof d.status === 'string') out.status = d.status;
  if (typeof d.processCardId === 'string') out.processCardId = d.processCardId;
  const actionTime = num(d.actionTime);
  if (actionTime !== undefined) out.actionTime = actionTime;
  if ('acceptorId' in d) out.acceptorId = typeof d.acceptorId === 'string' ? d.acceptorId : null;
  if (typeof d.displayStatus === 'string') out.displayStatus = d.displayStatus;
  if ('roomId' in d) out.roomId = typeof d.roomId === 'string' ? d.roomId : null;
  return out;
}

export interface ProcessCardPage {
  items: ProcessCardItem[];
  refreshTime: number | null;
  hasNextPage: boolean;
}

export async function processCardList(options: { refreshTime?: number; pageSize?: number } = {}): Promise<ProcessCardPage> {
  const request = { refreshTime: options.refreshTime ?? 0, pageSize: options.pageSize ?? 100 };
  const envelope = await callOperation(callSiteOperations.processCardList, { request });
  requireSuccess(envelope, '取得流程卡列表失敗');
  const data = dataObject(envelope);
  const items = itemsOf(data)
    .filter(isObj)
    .map((i) => {
      const item: ProcessCardItem = { id: text(i.id) ?? '' };
      if (text(i.messageId)) item.messageId = i.messageId as string;
      if (text(i.roomId)) item.roomId = i.roomId as string;
      if (text(i.bizStatus)) item.bizStatus = i.bizStatus as string;
      const updateTime = num(i.updateTime);
      if (updateTime !== undefined) item.updateTime = updateTime;
      return item;
    })
    .filter((item) => item.id);
  return { items, refreshTime: finiteNumber(data.refreshTime) ?? null, hasNextPage: data.hasNextPage === true };
}

const contentText = (content: unknown): string =>
  interpretMessageContent(content)?.text ?? (typeof content === 'string' ? content : '');

export async function aiAssistMessages(request: Request): Promise<AiSuggestion[]> {
  const data = await act(chatRoomOperations.aiAssistMessages, request, '拉取 AI 建議失敗');
  return (Array.isArray(data) ? data : [])
    .filter(isObj)
    .filter((i) => text(i.id))
    .map((i) => {
      const suggestion: AiSuggestion = { id: i.id as string, content: contentText(i.content), sendTime: num(i.sendTime) ?? Date.now() };
      if (text(i.senderId)) suggestion.senderId = i.senderId as string;
      if (text(i.senderName)) suggestion.senderName = i.senderName as string;
      if (text(i.sessionId)) suggestion.sessionId = i.sessionId as string;
      return suggestion;
    });
}

/** Opens an AI consultation; answers its id. */
export async function consultRobotStart(request: Request): Promise<string> {
  const envelope = await callOperation(chatRoomOperations.consultRobotStart, { request });
  const id = isObj(envelope.data) ? text(envelope.data.id) : text(envelope.data);
  requireSuccess(id ? envelope : { ...envelope, data: null }, '建立 AI 諮詢失敗', { needData: true });
  return id as string;
}

export async function consultRobotMessages(consultId: string): Promise<ConsultMessage[]> {
  const data = await act(chatRoomOperations.consultRobotMessages, { consultId }, '拉取 AI 諮詢訊息失敗');
  if (isEmptyData(data)) return [];
  return (Array.isArray(data) ? data : []).filter(isObj).map((i) => {
    const message: ConsultMessage = { id: text(i.id) ?? '', content: i.content, sendTime: i.sendTime };
    for (const key of ['messageId', 'senderId', 'senderName', 'sourceType', 'roomId'] as const) {
      if (text(i[key])) message[key] = i[key] as string;
    }
    return message;
  });
}
