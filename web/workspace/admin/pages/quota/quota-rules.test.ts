import { describe, expect, it } from 'vitest';
import { auditItemOf, auditStatusOf, auditSummaryOf, auditTypeOf, authStateOf, canOpenAuditPage, planChipsOf, retentionItemsOf, showsNext, sortedAudits } from './quota-rules';

describe('authorisation state', () => {
  it.each([
    [{ authorized: true, status: 'disabled' }, 'authorized'],
    [{ authorized: false, status: ' Disabled ' }, 'revoked'],
    [{ authorized: false, status: 'DISABLE' }, 'revoked'],
    [{ authorized: false, status: 'Unauthorized' }, 'unauthorized'],
    [null, 'unauthorized'],
  ])('%j is %s', (auth, state) => expect(authStateOf(auth)).toBe(state));
});

describe('retention items', () => {
  it('finds them by name, code or id; shows the message one first, at most one of each', () => {
    const items = [
      { itemId: 'a', quotaCode: 'EMPLOYEE_LIMIT' },
      { itemId: 'b', quotaCode: 'attachment_retention_days' },
      { itemId: 'c', quotaName: ' 訊息保存天數 ' },
      { itemId: 'x-MESSAGE_RETENTION-2', quotaCode: null },
    ];
    const { all, shown } = retentionItemsOf(items);
    expect(all.map((i) => i.itemId)).toEqual(['b', 'c', 'x-MESSAGE_RETENTION-2']);
    expect(shown.map((i) => i.itemId)).toEqual(['c', 'b']);
  });

  it.each([
    [['1年', ' '], '2年/3年', ['1年']],
    [[], '1年 / 2年/', ['1年', '2年']],
    [[], null, []],
  ])('plan chips of rules %j and policy %j', (names, policy, chips) => expect(planChipsOf({ chargePolicyLabel: policy }, names)).toEqual(chips));
});

describe('audit records', () => {
  it.each([
    [{ auditScene: 'QuotaDeduct', category: 'orderpaid' }, 'quotadeduct'],
    [{ auditScene: ' ', category: 'OrderPaid' }, 'orderpaid'],
    [{ sourceType: 'orderCompensation' }, 'ordercompensation'],
    [{ category: 'refund' }, null],
  ])('type of %j', (record, type) => expect(auditTypeOf(record)).toBe(type));

  it.each([
    ['MESSAGE_RETENTION_DAYS', 'MESSAGE_RETENTION'],
    ['attachment_retention', 'ATTACHMENT_RETENTION'],
    ['TAG_LIMIT', 'TAG_LIMIT'],
    ['SOMETHING', null],
  ])('item of %s', (quotaCode, item) => expect(auditItemOf({ quotaCode })).toBe(item));

  it.each([
    ['SUCCESS', 'success', 'success'],
    ['processing', 'processing', 'pending'],
    ['扣款失敗', 'failed', 'danger'],
    ['已掛帳', 'booked', 'booked'],
    ['refunded', null, 'muted'],
  ])('status %s', (raw, status, tone) => expect(auditStatusOf(raw)).toMatchObject({ status, tone }));
  it('no status is none', () => expect(auditStatusOf('  ')).toBeNull());

  it('sorts newest first by occurredAt, else createTime; timeless records last', () => {
    const records = [{ id: 'none' }, { id: 'old', occurredAt: 1000 }, { id: 'created', createTime: '2026-01-02T00:00:00Z' }, { id: 'text', occurredAt: '5000' }];
    expect(sortedAudits(records).map((r) => r.id)).toEqual(['created', 'text', 'old', 'none']);
  });

  it('sums the page and takes its latest time', () => {
    const at = new Date(2026, 0, 5, 7, 3).getTime();
    expect(auditSummaryOf([{ pointChangeAmount: -8 }, { pointChangeAmount: 3, occurredAt: at }, { occurredAt: at - 60_000 }])).toEqual({ count: 3, pointChange: -5, latest: '2026/01/05 07:03' });
    expect(auditSummaryOf([])).toEqual({ count: 0, pointChange: 0, latest: null });
  });
});

describe('audit paging', () => {
  const at = (pageIndex: number, extra = {}) => ({ pageIndex, totalCount: 45, hasNextPage: pageIndex < 2, loading: false, ...extra });
  it.each([
    [at(0), 1, true],
    [at(0), 2, true],
    [at(2), 3, false],
    [at(2), 2, false],
    [at(1), 0, true],
    [at(1, { loading: true }), 2, false],
    [at(0), -1, false],
  ])('%j to page %i: %s', (paging, target, allowed) => expect(canOpenAuditPage(paging, target)).toBe(allowed));

  it.each([
    [at(0), true],
    [at(2), false],
    [at(2, { hasNextPage: true }), false],
    [at(0, { hasNextPage: false }), false],
  ])('next shown for %j: %s', (paging, shown) => expect(showsNext(paging)).toBe(shown));
});
