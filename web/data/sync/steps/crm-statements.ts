// Statements for CRM rows, shared by the snapshot, the incremental steps and the local CRM repository.
import type { DbStatement } from '@/transport/db-client';
import type { CrmClient, CrmCustomer, CrmLabel, LabelBinding, VipContact } from '../../records';
import { isObj, millis, text } from '@/utilities/values';

const ms = (date: Date | undefined): number | null => (date instanceof Date && !Number.isNaN(date.getTime()) ? date.getTime() : null);
const iso = (value: string | undefined): number | null => {
  if (!value) return null;
  const parsed = Date.parse(value);
  return Number.isNaN(parsed) ? null : parsed;
};

/** What a client row keeps across a rewrite: the conversation state the contact lists do not carry. */
export type ClientLocalState = {
  last_message: string | null;
  last_message_id: string | null;
  unread_count: number | null;
};

const CLIENT_COLUMNS = [
  'id', 'name', 'alias', 'avatar', 'service_number_id', 'is_vip', 'manually_marked', 'joined_at', 'last_interaction', 'chat_room_id',
  'last_incoming_at', 'is_following_only', 'status_badge', 'unread_count', 'last_message', 'last_message_id', 'updated_at', 'synced_at',
  'is_deleted',
];
const CLIENT_UPSERT =
  `INSERT INTO clients (${CLIENT_COLUMNS.join(', ')}) VALUES (${CLIENT_COLUMNS.map(() => '?').join(', ')}) ON CONFLICT(id) DO UPDATE SET ` +
  'name = excluded.name, alias = excluded.alias, avatar = excluded.avatar, service_number_id = excluded.service_number_id, ' +
  'is_vip = MAX(clients.is_vip, excluded.is_vip), manually_marked = MAX(clients.manually_marked, excluded.manually_marked), ' +
  'joined_at = excluded.joined_at, last_interaction = MAX(clients.last_interaction, excluded.last_interaction), ' +
  'chat_room_id = COALESCE(excluded.chat_room_id, clients.chat_room_id), status_badge = excluded.status_badge, ' +
  'updated_at = excluded.updated_at, synced_at = excluded.synced_at, is_deleted = 0';

/**
 * A client row from a contact. The contact's description is not the last message: a rewrite keeps the
 * conversation state (last message, unread count) that the row already had.
 */
export function clientStatement(client: CrmClient, serviceNumberId: string, kept: ClientLocalState | undefined, now: number): DbStatement {
  const values: Record<string, string | number | null> = {
    id: client.id,
    name: client.name,
    alias: client.alias ?? null,
    avatar: client.avatar ?? null,
    service_number_id: client.serviceNumberId ?? serviceNumberId,
    is_vip: client.isVIP ? 1 : 0,
    manually_marked: client.manuallyMarked ? 1 : 0,
    joined_at: ms(client.joinedAt) ?? now,
    last_interaction: ms(client.lastInteraction) ?? now,
    chat_room_id: client.chatRoomId ?? null,
    last_incoming_at: ms(client.lastIncomingAt),
    is_following_only: client.isFollowingOnly ? 1 : 0,
    status_badge: client.statusBadge ?? null,
    unread_count: kept?.unread_count ?? 0,
    last_message: kept?.last_message ?? null,
    last_message_id: kept?.last_message_id ?? null,
    updated_at: now,
    synced_at: now,
    is_deleted: 0,
  };
  return { sql: CLIENT_UPSERT, params: CLIENT_COLUMNS.map((c) => values[c]) };
}

export function customerStatement(customer: CrmCustomer, serviceNumberId: string, now: number): DbStatement {
  return {
    sql:
      'INSERT OR REPLACE INTO customers (id, name, avatar, status, phone, email, company, channels, tags, source, first_contact, ' +
      'last_contact, total_conversations, notes, remark_name, entry_source_id, updated_at, synced_at, is_deleted) ' +
      'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)',
    params: [
      customer.id, customer.name, customer.avatar || null, customer.status ?? null, customer.phone ?? null, customer.email ?? null,
      customer.company ?? null, JSON.stringify(customer.channels ?? []), JSON.stringify(customer.tags ?? []), customer.source ?? null,
      iso(customer.firstContact), iso(customer.lastContact), customer.totalConversations ?? 0, customer.notes ?? null,
      customer.remarkName ?? null, customer.entrySourceId ?? serviceNumberId, now, now,
    ],
  };
}

const CONTACT_COLUMNS = [
  'id', 'create_time', 'update_time', 'name', 'phone', 'email', 'company', 'status', 'service_number_id', 'channel', 'alias',
  'description', 'avatar_id', 'room_id', 'contact_type', 'is_favorite', 'favorite_item', 'tenant_id', 'updated_at', 'synced_at',
];
const CONTACT_UPSERT =
  `INSERT INTO contacts (${CONTACT_COLUMNS.join(', ')}) VALUES (${CONTACT_COLUMNS.map(() => '?').join(', ')}) ON CONFLICT(id) DO UPDATE SET ` +
  CONTACT_COLUMNS.filter((c) => c !== 'id')
    .map((c) => `${c} = COALESCE(excluded.${c}, contacts.${c})`)
    .join(', ');

export interface ContactRow {
  id: string;
  createTime?: number | null;
  updateTime?: number | null;
  name?: string | null;
  phone?: string | null;
  email?: string | null;
  company?: string | null;
  status?: string | null;
  serviceNumberId?: string | null;
  channel?: string | null;
  alias?: string | null;
  description?: string | null;
  avatarId?: string | null;
  roomId?: string | null;
  contactType?: string | null;
  isFavorite?: boolean;
  favoriteItem?: string | null;
  tenantId?: string | null;
}

/** An upsert of `contacts` that keeps stored values wherever the new one is unknown. */
export function contactStatement(contact: ContactRow, now: number): DbStatement {
  const values: Record<string, string | number | null> = {
    id: contact.id,
    create_time: contact.createTime ?? null,
    update_time: contact.updateTime ?? null,
    name: contact.name ?? null,
    phone: contact.phone ?? null,
    email: contact.email ?? null,
    company: contact.company ?? null,
    status: contact.status ?? null,
    service_number_id: contact.serviceNumberId ?? null,
    channel: contact.channel ?? null,
    alias: contact.alias ?? null,
    description: contact.description ?? null,
    avatar_id: contact.avatarId ?? null,
    room_id: contact.roomId ?? null,
    contact_type: contact.contactType ?? null,
    is_favorite: contact.isFavorite === undefined ? null : contact.isFavorite ? 1 : 0,
    favorite_item: contact.favoriteItem ?? null,
    tenant_id: contact.tenantId ?? null,
    updated_at: now,
    synced_at: now,
  };
  return { sql: CONTACT_UPSERT, params: CONTACT_COLUMNS.map((c) => values[c]) };
}

/** A contact row from the contact info a CRM relation carries. */
export function contactFromInfo(info: Record<string, unknown> | undefined, fallbackId: string, serviceNumberId: string): ContactRow {
  const c = isObj(info) ? info : {};
  return {
    id: text(c.id) ?? fallbackId,
    createTime: millis(c.createTime) ?? null,
    updateTime: millis(c.updateTime) ?? null,
    name: text(c.name) ?? null,
    status: text(c.status) ?? null,
    serviceNumberId,
    channel: text(c.channel) ?? null,
    alias: text(c.alias) ?? null,
    description: text(c.description) ?? null,
    avatarId: text(c.avatarId) ?? null,
    roomId: text(c.roomId) ?? null,
    contactType: text(c.contactType) ?? null,
    tenantId: text(c.tenantId) ?? null,
  };
}

export function labelStatement(label: CrmLabel, tenantId: string | null, serviceNumberId: string, now: number): DbStatement {
  return {
    sql:
      'INSERT OR REPLACE INTO labels (id, name, tenant_id, service_number_id, description, color, status, source_type, label_type, ' +
      'create_time, update_time, refresh_time, created_at, updated_at, synced_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)',
    params: [
      label.id, label.name, label.tenantId || tenantId, label.serviceNumberId ?? serviceNumberId, label.description ?? null,
      label.color ?? null, label.status ?? 'Enable', label.sourceType ?? null, label.labelType ?? null, label.createTime ?? null,
      label.updateTime ?? null, now, now, now,
    ],
  };
}

/**
 * A binding of a label to a contact. Its key has nullable parts, and NULLs never conflict in a primary key,
 * so the row is first deleted with IS comparisons: a re-sync replaces it instead of adding a twin.
 */
export function bindingStatements(binding: LabelBinding, serviceNumberId: string | null, now: number): DbStatement[] {
  const tenantId = text(binding.contactInfo?.tenantId) ?? null;
  const sn = binding.serviceNumberId ?? serviceNumberId;
  const key = [binding.labelId ?? '', binding.objectId ?? '', tenantId, sn];
  const remove: DbStatement = {
    sql: 'DELETE FROM contact_labels WHERE label_id = ? AND contact_id = ? AND tenant_id IS ? AND service_number_id IS ?',
    params: key,
  };
  if (binding.status === 'Delete') return [remove];
  return [
    remove,
    {
      sql:
        'INSERT INTO contact_labels (label_id, contact_id, tenant_id, service_number_id, status, create_time, update_time, updated_at, synced_at) ' +
        'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)',
      params: [...key, binding.status ?? 'Enable', binding.createTime ?? null, binding.updateTime ?? null, now, now],
    },
  ];
}

export function vipStatement(vip: VipContact, serviceNumberId: string, tenantId: string | null, now: number): DbStatement {
  return {
    sql:
      'INSERT OR REPLACE INTO vip_contacts (vip_id, object_id, tenant_id, client_id, service_number_id, label_id, status, create_time, ' +
      'update_time, deleted, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)',
    params: [
      vip.vipId, vip.clientId ?? null, text(vip.contactInfo?.tenantId) ?? tenantId, vip.clientId ?? '', vip.serviceNumberId ?? serviceNumberId,
      vip.labelId ?? null, vip.status ?? null, vip.createdAt ?? null, vip.updatedAt ?? null, now, now,
    ],
  };
}
