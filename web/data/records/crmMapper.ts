import { clientStatusBadge, normalizeChannel } from './enums';
import type { CrmClient, CrmCustomer } from './types';
import { isObj, millis, text, type Obj } from '@/utilities/values';

const dateOr = (value: unknown, fallback: Date): Date => {
  const ms = millis(value);
  return ms === undefined ? fallback : new Date(ms);
};

const isoOr = (value: unknown, fallback: string): string => {
  const ms = millis(value);
  return ms === undefined ? fallback : new Date(ms).toISOString();
};

/** A client card from a contact item of the contact lists. */
export function mapContactToClient(contact: unknown, serviceNumberId?: string): CrmClient {
  const c: Obj = isObj(contact) ? contact : {};
  const joinedAt = dateOr(c.createTime, new Date(0));
  const client: CrmClient = {
    id: text(c.id) ?? '',
    name: text(c.name) ?? '未命名客戶',
    favorites: [],
    isVIP: false,
    manuallyMarked: false,
    joinedAt,
    lastInteraction: dateOr(c.updateTime, joinedAt),
    isFollowingOnly: false,
    totalMessages: 0,
    activeDays: 0,
    conversationCount: 0,
    referralCount: 0,
    totalPurchase: 0,
    orderCount: 0,
    avgOrderValue: 0,
    unreadCount: 0,
  };
  if (text(c.alias)) client.alias = c.alias as string;
  if (text(c.avatarId)) client.avatar = c.avatarId as string;
  if (serviceNumberId) client.serviceNumberId = serviceNumberId;
  if (text(c.roomId)) client.chatRoomId = c.roomId as string;
  const badge = clientStatusBadge(c.channel);
  if (badge) client.statusBadge = badge;
  if (text(c.description)) client.lastMessage = c.description as string;
  return client;
}

/**
 * A customer from a contact item (`detail` false: times default to an empty text, no tags) or from the
 * contact detail (times default to the epoch, tags are its label names).
 */
export function mapContactToCustomer(contact: unknown, serviceNumberId?: string, detail = false): CrmCustomer {
  const c: Obj = isObj(contact) ? contact : {};
  const channel = normalizeChannel(c.channel);
  const missingTime = detail ? new Date(0).toISOString() : '';
  const labels = detail && Array.isArray(c.labels) ? c.labels : [];
  const customer: CrmCustomer = {
    id: text(c.id) ?? '',
    name: text(c.name) ?? '未命名客戶',
    avatar: text(c.avatarId) ?? '',
    channels: channel ? [channel] : [],
    tags: labels.map((l) => (isObj(l) ? text(l.name) : undefined)).filter((n): n is string => !!n),
    firstContact: isoOr(c.createTime, missingTime),
    lastContact: isoOr(c.updateTime, missingTime),
    totalConversations: text(c.roomId) ? 1 : 0,
  };
  if (channel) customer.source = channel;
  for (const key of ['status', 'phone', 'email', 'company', 'contactType', 'roomId'] as const) {
    if (text(c[key])) customer[key] = c[key] as string;
  }
  if (text(c.description)) customer.notes = c.description as string;
  if (text(c.alias)) customer.remarkName = c.alias as string;
  const entry = text(c.serviceNumberId) ?? serviceNumberId;
  if (entry) customer.entrySourceId = entry;
  return customer;
}
