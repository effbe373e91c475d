// A stored tenant conversation and its messages as the records the workspace reads.
import type { TenantConversation, TenantMessage } from '../records';

type Row = Record<string, unknown>;

export const str = (v: unknown): string | undefined => (typeof v === 'string' && v !== '' ? v : undefined);
const iso = (v: unknown): string => (typeof v === 'number' && Number.isFinite(v) ? new Date(v).toISOString() : '');
const json = (v: unknown): unknown => {
  if (typeof v !== 'string' || !v) return undefined;
  try {
    return JSON.parse(v);
  } catch {
    return undefined;
  }
};

function messageOf(m: Row): TenantMessage {
  const message: TenantMessage = {
    id: String(m.id),
    type: str(m.type) ?? 'customer',
    content: str(m.content) ?? '',
    timestamp: iso(m.timestamp),
    isRead: m.is_read === 1 || m.is_read === true,
  };
  if (str(m.sender)) message.sender = m.sender as string;
  if (str(m.avatar)) message.avatar = m.avatar as string;
  const aiContext = json(m.ai_context);
  if (aiContext !== undefined) message.aiContext = aiContext;
  return message;
}

export function conversationOf(row: Row, messages: Row[]): TenantConversation {
  const tags = json(row.tags);
  const conversation: TenantConversation = {
    id: String(row.id),
    customer: String(row.customer ?? ''),
    avatar: str(row.avatar) ?? '',
    channel: str(row.channel) ?? 'line',
    lastMessage: str(row.last_message) ?? '',
    timestamp: iso(row.timestamp),
    unread: Number(row.unread) || 0,
    type: (str(row.type) as TenantConversation['type']) ?? 'ai',
    tags: Array.isArray(tags) ? tags.filter((tag): tag is string => typeof tag === 'string') : [],
    isAlert: row.is_alert === 1,
    messages: messages.map(messageOf),
  };
  if (str(row.status)) conversation.status = row.status as TenantConversation['status'];
  if (typeof row.wait_time === 'number') conversation.waitTime = row.wait_time;
  if (str(row.customer_id)) conversation.customerId = row.customer_id as string;
  const relatedTasks = json(row.related_tasks);
  if (relatedTasks !== undefined) conversation.relatedTasks = relatedTasks;
  return conversation;
}
