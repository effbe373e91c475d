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
    [month, { key: 'robotSettingsPanel.purchase.durationMonths', count: 1 }, { key: 'robotSettingsPanel.purchase.monthlyPackage' }, 50, '¥50', false],
    [year, { key: 'robotSettingsPanel.purchase.durationMonths', count: 12 }, { key: 'robotSettingsPanel.purchase.yearlyPackage' }, 500, '¥500', true],
    [trial, { key: 'robotSettingsPanel.purchase.trialDays', count: 7 }, { raw: '' }, 0, '¥0', false],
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
    ['Pending', { key: 'robotSettingsPanel.payment.status.pending' }],
    ['Created', { key: 'robotSettingsPanel.payment.status.pending' }],
    ['Unpaid', { key: 'robotSettingsPanel.payment.status.pending' }],
    ['Paid', { key: 'robotSettingsPanel.payment.status.paid' }],
    ['FAILED', { key: 'robotSettingsPanel.payment.status.failed' }],
    ['Expired', { key: 'robotSettingsPanel.payment.status.expired' }],
    ['Canceled', { key: 'robotSettingsPanel.payment.status.canceled' }],
    ['Cancelled', { key: 'robotSettingsPanel.payment.status.canceled' }],
    ['Closed', { key: 'robotSettingsPanel.payment.status.closed' }],
    ['Replaced', { key: 'robotSettingsPanel.payment.status.replaced' }],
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
