// The unread counters a new-message notice carries: the room's own count and the tenant's total.
import { asObject, type Obj } from '@/utilities/json-values';

const nonNegative = (value: unknown): number | undefined => {
  const n = typeof value === 'string' && value.trim() ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? Math.max(0, n) : undefined;
};

/** A counter that is a number, or an object keyed by service number (its entry for the current one). */
function perServiceNumber(value: unknown, serviceNumberId: string): number | undefined {
  const direct = nonNegative(value);
  if (direct !== undefined) return direct;
  const object = asObject(value);
  return object && serviceNumberId ? nonNegative(object[serviceNumberId]) : undefined;
}

export function unreadBlockOf(content: unknown): Obj | undefined {
  const object = asObject(content);
  if (!object) return undefined;
  return asObject(object.unread) ?? asObject(asObject(object.message)?.unread);
}

export interface UnreadCounts {
  room?: number;
  tenant?: number;
}

/**
 * The room's own count is every room's, the team room's too: the service's unread customers are counted in
 * the customers' rooms, never again in the team room.
 */
export function unreadCountsOf(content: unknown, options: { serviceNumberId: string }): UnreadCounts {
  const block = unreadBlockOf(content);
  if (!block) return {};
  const out: UnreadCounts = {};
  const service = perServiceNumber(block.serviceUnreadCount, options.serviceNumberId);
  const roomCount = nonNegative(block.roomUnreadCount);
  if (roomCount !== undefined) out.room = roomCount;
  const system = nonNegative(block.systemUnreadCount ?? block.systemUnReadCount);
  const common = nonNegative(block.commonUnreadCount);
  const lineGroup = perServiceNumber(block.lineGroupUnreadCount, options.serviceNumberId);
  if (['serviceUnreadCount', 'lineGroupUnreadCount', 'commonUnreadCount', 'systemUnreadCount', 'systemUnReadCount'].some((k) => block[k] !== undefined && block[k] !== null)) {
    out.tenant = (service ?? 0) + (lineGroup ?? 0) + (common ?? 0) + (system ?? 0);
    return out;
  }
  const named = ['badgedUnreadCount', 'badgeUnreadCount', 'tenantUnreadCount', 'messageUnreadCount', 'serviceUnreadCount'].map((k) => nonNegative(block[k])).find((n) => n !== undefined);
  if (named !== undefined) {
    out.tenant = named;
    return out;
  }
  const groups = asObject(block.lineGroupUnreadCount);
  const sum = (system ?? 0) + (common ?? 0) + (groups ? Object.values(groups).reduce<number>((s, v) => s + (nonNegative(v) ?? 0), 0) : 0) + (roomCount ?? 0);
  if (sum > 0) out.tenant = sum;
  return out;
}
