import { describe, expect, it } from 'vitest';
import type { QuotaItem } from './quota-rules';
import { addonStateOf, baseDaysOf, extraLineOf, keptDays, orderDeadline, orderTimedOut, packagesOf, quotaOrderPayload, returnAddresses, type RetentionPackage } from './retention-purchase-rules';

const NOW = 1_800_000_000_000;
const ITEM: QuotaItem = { itemId: 'item-msg', quotaCode: 'MESSAGE_RETENTION', quotaName: '訊息保存天數', limitValue: 180, unit: '天' };

describe('charge rules as packages', () => {
  it('orders by sort (missing last) and falls back on the item for code and name', () => {
    const packages = packagesOf(ITEM, [
      { id: 'r3', name: '', quotaCode: null, unitPrice: null },
      { id: 'r2', name: '2 年', planItemId: 'plan-2', unitPrice: 180, sort: 2, description: '可保存730天', recommend: true },
      { id: 'r1', name: '1 年', quotaCode: 'MSG_1Y', unitPrice: 100, sort: 1 },
    ]);
    expect(packages.map((p) => [p.id, p.pricingItemId, p.pricingCode, p.name, p.priceCny, p.recommend])).toEqual([
      ['r1', 'r1', 'MSG_1Y', '1 年', 100, false],
      ['r2', 'plan-2', 'MESSAGE_RETENTION', '2 年', 180, true],
      ['r3', 'r3', 'MESSAGE_RETENTION', '訊息保存天數', 0, false],
    ]);
  });
});

describe('the unpaid order and the add-on state', () => {
  it.each([
    ['expiry in the future', { payExpireTime: NOW + 1000 }, NOW + 1000, false],
    ['start plus the reserve in the past', { payStartTime: NOW - 3_600_000, reserveTimeoutSeconds: 900 }, NOW - 2_700_000, true],
    ['zero values count as missing', { payStartTime: 0, reserveTimeoutSeconds: 900 }, null, false],
    ['no deadline but closed', { status: 'Closed' }, null, true],
    ['no deadline, cancelled payment', { paymentStatus: 'cancelled' }, null, true],
    ['no deadline, still open', { status: 'Unpaid' }, null, false],
  ])('%s', (_name, order, deadline, timedOut) => {
    expect(orderDeadline(order)).toBe(deadline);
    expect(orderTimedOut(order, NOW)).toBe(timedOut);
  });

  it.each([
    [{ unpaidOrder: { payStartTime: NOW - 3_600_000, reserveTimeoutSeconds: 900 }, active: { retentionDays: 365 } }, 'timedOut'],
    [{ unpaidOrder: { payExpireTime: NOW + 1 } }, 'unpaid'],
    [{ pending: { retentionDays: 730 }, active: { retentionDays: 365 } }, 'pending'],
    [{ active: { retentionDays: 365 } }, 'active'],
    [{}, 'none'],
    [null, 'none'],
  ])('%o is %s', (addon, state) => {
    expect(addonStateOf(addon, NOW)).toBe(state);
  });

  it('the base retention is the add-on\'s days when positive, else the item\'s limit', () => {
    expect(baseDaysOf({ active: { retentionDays: 365 } }, ITEM)).toBe(365);
    expect(baseDaysOf({ active: { retentionDays: 0 }, pending: { retentionDays: 730 } }, ITEM)).toBe(180);
    expect(baseDaysOf(null, { ...ITEM, limitValue: null })).toBeNull();
  });
});

describe('days in a package description', () => {
  const pkg = (description: string): RetentionPackage => ({ id: 'p', pricingConfigId: 'p', pricingItemId: 'p', pricingCode: 'C', name: 'n', priceCny: 100, discountPriceCny: 100, description, recommend: false });
  it.each([
    ['可保存365天', 365, { moreDays: 185 }],
    ['可保存 730 天，比預設多保存 550 天', 730, { text: '比預設多保存 550 天' }],
    ['保存 90 天', null, { text: '保存 90 天' }],
    ['年度方案', null, { text: '年度方案' }],
  ])('%s', (description, kept, extra) => {
    expect(keptDays(description)).toBe(kept);
    expect(extraLineOf(pkg(description), 180)).toEqual(extra);
  });

  it('the order carries the days, the points and the cash, and the return addresses name the team and the order', () => {
    const payload = quotaOrderPayload({ tenantId: 't-1', teravoTenantId: 'teravo-t-1', item: ITEM, pkg: pkg('可保存365天'), points: 8, payable: 98 });
    expect(payload).toMatchObject({ bizId: 'Retention_t-1_C', pricingCode: 'C', durationDays: 365, priceCny: 100, originalPriceCny: 100, deductQuvexPoints: 8, payableCash: 98, useTrial: false, refundKovaPoints: null });
    expect(quotaOrderPayload({ tenantId: 't-1', teravoTenantId: 'x', item: ITEM, pkg: pkg('年度方案'), points: 0, payable: 100 }).durationDays).toBe(180);
    expect(returnAddresses('kova://localhost', 't 1', 'o&1')).toEqual({
      resultURL: 'kova://localhost/quota-payment/result?tenantId=t+1&orderId=o%261',
      cancelURL: 'kova://localhost/quota-payment/cancel?tenantId=t+1&orderId=o%261',
    });
  });
});
