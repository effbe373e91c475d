// Stored CRM rows as the records the customer screens use.
import { normalizeChannel, type CrmClient, type CrmCustomer, type CrmLabel, type CustomerChannel, type LineGroupContact } from '../records';

type Row = Record<string, unknown>;

const str = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);
const numOf = (value: unknown): number | undefined => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);
const dateOf = (value: unknown, fallback = 0): Date => new Date(numOf(value) ?? fallback);
const isoOf = (value: unknown): string => (numOf(value) === undefined ? '' : new Date(numOf(value) as number).toISOString());

export function parseList(value: unknown): string[] {
  if (typeof value !== 'string' || !value.trim()) return [];
  try {
    const parsed: unknown = JSON.parse(value);
    return Array.isArray(parsed) ? parsed.filter((v): v is string => typeof v === 'string') : [];
  } catch {
    return [];
  }
}

export interface FavoriteEntry {
  userId: string;
  serviceNumberId: string;
  clientId: string;
  createdAt: Date;
}

export function clientFromRow(row: Row, favorites: FavoriteEntry[] = []): CrmClient {
  const client: CrmClient = {
    id: String(row.id),
    name: String(row.name ?? ''),
    favorites,
    isVIP: row.is_vip === 1,
    manuallyMarked: row.manually_marked === 1,
    joinedAt: dateOf(row.joined_at),
    lastInteraction: dateOf(row.last_interaction),
    isFollowingOnly: row.is_following_only === 1,
    totalMessages: numOf(row.total_messages) ?? 0,
    activeDays: numOf(row.active_days) ?? 0,
    conversationCount: numOf(row.conversation_count) ?? 0,
    referralCount: numOf(row.referral_count) ?? 0,
    totalPurchase: numOf(row.total_purchase) ?? 0,
    orderCount: numOf(row.order_count) ?? 0,
    avgOrderValue: numOf(row.avg_order_value) ?? 0,
    unreadCount: numOf(row.unread_count) ?? 0,
  };
  if (str(row.alias)) client.alias = row.alias as string;
  if (str(row.avatar)) client.avatar = row.avatar as string;
  if (str(row.service_number_id)) client.serviceNumberId = row.service_number_id as string;
  if (numOf(row.vip_level) !== undefined) client.vipLevel = row.vip_level as number;
  if (str(row.chat_room_id)) client.chatRoomId = row.chat_room_id as string;
  if (numOf(row.last_incoming_at) !== undefined) client.lastIncomingAt = dateOf(row.last_incoming_at);
  if (str(row.status_badge)) client.statusBadge = row.status_badge as string;
  if (str(row.last_message)) client.lastMessage = row.last_message as string;
  return client;
}

export function customerFromRow(row: Row): CrmCustomer {
  const channels = parseList(row.channels).map(normalizeChannel).filter((c): c is CustomerChannel => !!c);
  const customer: CrmCustomer = {
    id: String(row.id),
    name: String(row.name ?? ''),
    avatar: str(row.avatar) ?? '',
    channels,
    tags: parseList(row.tags),
    firstContact: isoOf(row.first_contact),
    lastContact: isoOf(row.last_contact),
    totalConversations: numOf(row.total_conversations) ?? 0,
  };
  for (const [field, column] of [
    ['status', 'status'], ['phone', 'phone'], ['email', 'email'], ['company', 'company'], ['notes', 'notes'], ['remarkName', 'remark_name'],
    ['entrySourceId', 'entry_source_id'], ['contactType', 'contact_type'], ['roomId', 'room_id'],
  ] as const) {
    if (str(row[column])) customer[field] = row[column] as string;
  }
  const source = normalizeChannel(row.source);
  if (source) customer.source = source;
  if (numOf(row.satisfaction) !== undefined) customer.satisfaction = row.satisfaction as number;
  return customer;
}

export function labelFromRow(row: Row): CrmLabel {
  const label: CrmLabel = { id: String(row.id), name: String(row.name ?? '') };
  for (const [field, column] of [
    ['tenantId', 'tenant_id'], ['serviceNumberId', 'service_number_id'], ['description', 'description'], ['color', 'color'],
    ['status', 'status'], ['sourceType', 'source_type'], ['labelType', 'label_type'],
  ] as const) {
    if (str(row[column])) label[field] = row[column] as string;
  }
  if (numOf(row.create_time) !== undefined) label.createTime = row.create_time as number;
  if (numOf(row.update_time) !== undefined) label.updateTime = row.update_time as number;
  return label;
}

const LINE_GROUP_FIELDS: Array<[keyof LineGroupContact, string]> = [
  ['tenantId', 'tenant_id'], ['serviceNumberId', 'service_number_id'], ['lineGroupId', 'line_group_id'], ['contactId', 'contact_id'],
  ['lineGroupRoomId', 'line_group_room_id'], ['serviceRoomId', 'service_room_id'], ['scopeId', 'scope_id'], ['status', 'status'],
  ['contactType', 'contact_type'], ['name', 'name'], ['alias', 'alias'], ['rawName', 'raw_name'], ['sourceContactId', 'source_contact_id'],
  ['avatarId', 'avatar_id'], ['accountId', 'account_id'], ['channel', 'channel'],
];

export function lineGroupContactFromRow(row: Row): LineGroupContact {
  const contact: LineGroupContact = { relationId: str(row.relation_id) ?? '' };
  const out = contact as unknown as Record<string, unknown>;
  for (const [field, column] of LINE_GROUP_FIELDS) if (str(row[column])) out[field] = row[column];
  for (const [field, column] of [
    ['contactCreateTime', 'contact_create_time'], ['contactUpdateTime', 'contact_update_time'],
    ['relationCreateTime', 'relation_create_time'], ['relationUpdateTime', 'relation_update_time'],
  ] as const) {
    if (numOf(row[column]) !== undefined) contact[field] = row[column] as number;
  }
  return contact;
}

export const LINE_GROUP_COLUMNS = ['service_number_id', 'line_group_id', 'contact_id', ...LINE_GROUP_FIELDS.map(([, c]) => c)]
  .filter((c, i, all) => all.indexOf(c) === i)
  .concat(['contact_create_time', 'contact_update_time', 'relation_create_time', 'relation_update_time']);
