// Broadcasts: messages sent to the customers that carry chosen labels.
import { getCurrentServiceNumberId } from '../../records';
import { tenantOperations } from '../../../transport/operations';
import { isObj, num, text, type Obj } from '@/utilities/values';
import { callOperation } from '../envelope';
import { EMPTY_LIST, flagMutation, mustSucceed, plainRead, readA } from './shapes';

export interface BroadcastContent {
  index: unknown;
  type: unknown;
  content: unknown;
}

export interface Broadcast {
  id: string;
  name: string;
  remark: unknown;
  status: unknown;
  broadcastTime: unknown;
  channel: unknown;
  labelIds: string[];
  matchLogic: 'AND' | 'OR';
  content: BroadcastContent[];
  targetCustomerCount: number;
  successCount: number;
  failedCount: number;
  successRate?: number;
  createTime: unknown;
  updateTime: unknown;
}

const matchLogic = (value: unknown): 'AND' | 'OR' => (typeof value === 'string' && value.toUpperCase() === 'AND' ? 'AND' : 'OR');
const contentOf = (value: unknown): BroadcastContent[] =>
  (Array.isArray(value) ? value : []).filter(isObj).map((c) => ({ index: c.index ?? null, type: c.type ?? null, content: c.content ?? null }));

/** A listed broadcast; one without id or name is none. */
export function mapBroadcast(item: unknown): Broadcast | null {
  if (!isObj(item) || !text(item.id)?.trim() || !text(item.name)?.trim()) return null;
  const target = num(item.targetCustomerCount) ?? num(item.totalCount) ?? 0;
  const success = num(item.successCount) ?? 0;
  const broadcast: Broadcast = {
    id: item.id as string, name: item.name as string, remark: item.remark ?? null, status: item.status ?? null, broadcastTime: item.broadcastTime ?? null,
    channel: item.channel ?? null, labelIds: (Array.isArray(item.labelIds) ? item.labelIds : []).filter((l): l is string => !!text(l)?.trim()),
    matchLogic: matchLogic(item.matchLogic), content: contentOf(item.content), targetCustomerCount: target, successCount: success,
    failedCount: num(item.failedCount) ?? num(item.failCount) ?? 0, createTime: item.createTime ?? null, updateTime: item.updateTime ?? null,
  };
  const rate = num(item.successRate) ?? (target > 0 ? success / target : undefined);
  if (rate !== undefined) broadcast.successRate = rate;
  return broadcast;
}

export async function listBroadcasts(options: { serviceNumberId?: string; pageIndex?: number; pageSize?: number } = {}) {
  const request = { serviceNumberId: text(options.serviceNumberId)?.trim() || getCurrentServiceNumberId(), pageIndex: options.pageIndex ?? 0, pageSize: options.pageSize ?? 20 };
  const answer = await readA<Obj>(tenantOperations.broadcastList, { request }, { ...EMPTY_LIST });
  const items = (Array.isArray(answer.items) ? answer.items : []).map(mapBroadcast).filter((b): b is Broadcast => b !== null);
  return { ...answer, items };
}

export const getBroadcast = (id: string) => plainRead<Obj>(tenantOperations.broadcastItem, { request: { id } });
export const deleteBroadcast = (id: string) => flagMutation(tenantOperations.deleteBroadcast, { request: { id } });

export interface BroadcastInput {
  id?: string;
  name?: string;
  remark?: string;
  broadcastTime?: unknown;
  channel?: string;
  labelIds?: string[];
  matchLogic?: string;
  content?: BroadcastContent[];
  serviceNumberId?: string;
  [field: string]: unknown;
}

/** The caller's fields with the service number filled in; the preset (or no) channel is not sent. */
function broadcastRequest(input: BroadcastInput): Obj {
  const { channel, ...rest } = input;
  const request: Obj = { ...rest, serviceNumberId: text(input.serviceNumberId)?.trim() || getCurrentServiceNumberId() };
  if (text(channel)?.trim() && channel !== 'Preset') request.channel = channel;
  return request;
}

export async function createBroadcast(input: BroadcastInput): Promise<Broadcast> {
  const envelope = await callOperation(tenantOperations.createBroadcast, { request: broadcastRequest(input) });
  return mustSucceed(envelope, '建立群發失敗', mapBroadcast);
}

export async function updateBroadcast(input: BroadcastInput): Promise<BroadcastInput & { labelIds: string[]; matchLogic: string; content: BroadcastContent[] }> {
  const envelope = await callOperation(tenantOperations.updateBroadcast, { request: broadcastRequest(input) });
  mustSucceed(envelope, '更新群發失敗', (data) => (data === false ? null : true));
  return { ...input, labelIds: input.labelIds ?? [], matchLogic: input.matchLogic ?? 'OR', content: input.content ?? [] };
}
