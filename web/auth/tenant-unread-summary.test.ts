import { describe, expect, it } from 'vitest';
import { tenantUnreadSummary } from './tenant-unread-summary';

describe('tenant unread summary', () => {
  it.each([
    ['the capital-R spelling of the system counter', { systemUnReadCount: 3 }, { systemUnreadCount: 3, messageTabUnread: 3 }],
    ['the usual spelling wins over the other', { systemUnreadCount: 1, systemUnReadCount: 3 }, { systemUnreadCount: 1 }],
    ['negative, text and missing counters count 0', { serviceUnreadCount: -4, commonUnreadCount: '2', tenantUnreadCount: null },
      { serviceUnreadCount: 0, commonUnreadCount: 0, tenantUnreadCount: 0, messageTabUnread: 0 }],
    ['tabs: messages sum four counters, tasks take business', { serviceUnreadCount: 1, lineGroupUnreadCount: 2, commonUnreadCount: 4,
      systemUnreadCount: 8, businessUnreadCount: 16 }, { messageTabUnread: 15, taskTabUnread: 16, lineGroupUnread: 2 }],
  ])('%s', (_name, raw, expected) => {
    expect(tenantUnreadSummary(raw)).toMatchObject(expected);
  });
});
