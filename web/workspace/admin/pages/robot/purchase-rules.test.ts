import { describe, expect, it } from 'vitest';
import { isDiscounted, orderStatusLabel, packageDescription, packageLabel, packagePrice, robotOrderOf, robotPackageOf, shownPackages, yuanText, type RobotPackage } from './purchase-rules';

const pkg = (fields: Record<string, unknown>): RobotPackage => robotPackageOf({ id: 'p', name: '', ...fields })!;
const trial = pkg({ id: 'trial', trialEnabled: true, trialDays: 7, priceCny: 0 });
const month = pkg({ id: 'month', durationMonths: 1, priceCny: 50 });
const year = pkg({ id: 'year', durationMonths: 12, priceCny: 600, discountPriceCny: 500 });

describe('robot packages', () => {
  it('a team that used its trial does not see trial packages; the first other one comes first', () => {
    expect(shownPackages([trial, month, year], false).map((p) => p.id)).toEqual(['trial', 'month', 'year']);
    expect(shownPackages([trial, month, year], true).map((p) => p.id)).toEqual(['month', 'year']);
  });

  it.each([
    [month, { key: 'robotPurchase.packages.months', count: 1 }, { key: 'robotPurchase.packages.monthly' }, 50, '¥50', false],
    [year, { key: 'robotPurchase.packages.months', count: 12 }, { key: 'robotPurchase.packages.yearly' }, 500, '¥500', true],
    [trial, { key: 'robotPurchase.packages.trialDays', count: 7 }, { raw: '' }, 0, '¥0', false],
    [pkg({ id: 'x', code: 'AI_X', description: '季包說明', priceCny: 99.5 }), { raw: 'AI_X' }, { raw: '季包說明' }, 99.5, '¥99.50', false],
    [pkg({ id: 'neg', name: '錯價', priceCny: 10, discountPriceCny: -3 }), { raw: '錯價' }, { raw: '錯價' }, 0, '¥0', true],
    [pkg({ id: 'free' }), { raw: 'free' }, { raw: '' }, 0, '¥0', false],
  ])('%#: label, description, price', (p, label, description, price, text, discounted) => {
    expect(packageLabel(p)).toEqual(label);
    expect(packageDescription(p)).toEqual(description);
    expect(packagePrice(p)).toBe(price);
    expect(yuanText(packagePrice(p))).toBe(text);
    expect(isDiscounted(p)).toBe(discounted);
  });

  it('a package without an id is no package', () => {
    expect(robotPackageOf({ name: 'x' })).toBeNull();
    expect(robotPackageOf('x')).toBeNull();
  });
});

describe('robot orders', () => {
  it.each([
    ['Pending', { key: 'robotPurchase.orders.status.pending' }],
    ['Created', { key: 'robotPurchase.orders.status.pending' }],
    ['Unpaid', { key: 'robotPurchase.orders.status.pending' }],
    ['Paid', { key: 'robotPurchase.orders.status.paid' }],
    ['FAILED', { key: 'robotPurchase.orders.status.failed' }],
    ['Expired', { key: 'robotPurchase.orders.status.expired' }],
    ['Canceled', { key: 'robotPurchase.orders.status.canceled' }],
    ['Cancelled', { key: 'robotPurchase.orders.status.canceled' }],
    ['Closed', { key: 'robotPurchase.orders.status.closed' }],
    ['Replaced', { key: 'robotPurchase.orders.status.replaced' }],
    ['Refunding', { raw: 'Refunding' }],
    ['', { raw: 'Unknown' }],
  ])('%s', (status, label) => {
    expect(orderStatusLabel(status)).toEqual(label);
  });

  it('an order reads its id and state from whichever field carries them', () => {
    expect(robotOrderOf({ id: 'o-1', payStatus: 'Paid', createTime: '2026-12-01T02:00:00Z', paidTime: 0, priceCny: '50' })).toMatchObject({
      orderId: 'o-1', status: 'Paid', createTime: Date.UTC(2026, 11, 1, 2), paidTime: null, priceCny: 50, payableCash: 0, deductQuvexPoints: 0,
    });
    expect(robotOrderOf({ orderId: 'o-2', id: 'x', status: 'Unpaid', orderStatus: 'Paid' })).toMatchObject({ orderId: 'o-2', status: 'Unpaid' });
  });
});
