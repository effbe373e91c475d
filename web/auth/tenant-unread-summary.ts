// The unread counters of a service number as the tabs show them.

export interface TenantUnreadSummary {
  tenantUnreadCount: number;
  /** Service, LINE group, common and system conversations together. */
  messageTabUnread: number;
  /** Business (task) conversations. */
  taskTabUnread: number;
  lineGroupUnread: number;
  serviceUnreadCount: number;
  commonUnreadCount: number;
  systemUnreadCount: number;
}

/** A counter as a non-negative number; anything else counts 0. */
const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0);

/** The backend spells the system counter both `systemUnreadCount` and `systemUnReadCount`. */
export function tenantUnreadSummary(raw: Record<string, unknown>): TenantUnreadSummary {
  const system = count(raw.systemUnreadCount ?? raw.systemUnReadCount);
  const common = count(raw.commonUnreadCount);
  const service = count(raw.serviceUnreadCount);
  const lineGroup = count(raw.lineGroupUnreadCount);
  return {
    tenantUnreadCount: count(raw.tenantUnreadCount),
    messageTabUnread: service + lineGroup + common + system,
    taskTabUnread: count(raw.businessUnreadCount),
    lineGroupUnread: lineGroup,
    serviceUnreadCount: service,
    commonUnreadCount: common,
    systemUnreadCount: system,
  };
}
