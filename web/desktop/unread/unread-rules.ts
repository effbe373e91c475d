// What counts as an unread total, and which pushed envelopes carry the account's badge.
import type { SocketEnvelope } from '@/transport/socket/envelope';

/** A finite number above 0 becomes its floor; anything else 0. */
export function normalizeUnread(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0;
}

/** The account total of the teams: the sum of their normalised counts. */
export function sumRelationUnread(relations: readonly { unreadCount?: unknown }[]): number {
  return relations.reduce((total, relation) => total + normalizeUnread(relation.unreadCount), 0);
}

const BADGE_NAMES = new Set(['Kova.Message', 'Kova.Notice']);

const asObject = (value: unknown): Record<string, unknown> | null =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;

function badgeNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : null;
  }
  return null;
}

/** The badge count a new-message envelope carries, or null when it carries none. */
export function socketBadgeOf(envelope: Pick<SocketEnvelope, 'event' | 'code' | 'name' | 'content'>): number | null {
  if (envelope.event !== 'Create' || envelope.code !== 'Message' || !BADGE_NAMES.has(envelope.name)) return null;
  const content = asObject(envelope.content);
  const unread = asObject(content?.unread) ?? asObject(asObject(content?.message)?.unread);
  return unread ? badgeNumber(unread.badgeUnreadCount) : null;
}

/** The text of a badge: empty at 0, the number below 100, "99+" from 100. */
export function badgeText(count: number): string {
  const value = normalizeUnread(count);
  if (value === 0) return '';
  return value > 99 ? '99+' : String(value);
}
