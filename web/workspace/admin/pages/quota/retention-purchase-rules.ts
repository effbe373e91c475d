// The retention add-on purchase's rules: charge rules as packages, the unpaid order's deadline, the add-on's
// state, the day counts read from a package's description, and the order the purchase creates.
import type { QuotaItem } from './quota-rules';

export interface ChargeRule {
  id?: string | null;
  planItemId?: string | null;
  quotaCode?: string | null;
  name?: string | null;
  unitPrice?: number | null;
  description?: string | null;
  recommend?: boolean | null;
  sort?: number | null;
}

export interface RetentionPackage {
  id: string;
  pricingConfigId: string;
  pricingItemId: string;
  pricingCode: string;
  name: string;
  priceCny: number;
  discountPriceCny: number;
  description: string;
  recommend: boolean;
}

export interface UnpaidOrder {
  orderId?: string | null;
  payUrl?: string | null;
  priceCny?: number | null;
  durationDays?: number | null;
  payStartTime?: number | string | null;
  payExpireTime?: number | string | null;
  reserveTimeoutSeconds?: number | null;
  status?: string | null;
  orderStatus?: string | null;
  paymentStatus?: string | null;
}

export interface RetentionAddon {
  active?: { orderId?: string | null; retentionDays?: number | null } | null;
  pending?: { orderId?: string | null; retentionDays?: number | null } | null;
  unpaidOrder?: UnpaidOrder | null;
}

const clean = (value: string | null | undefined) => value?.trim() ?? '';

/** The item's charge rules as packages, cheapest sort first (rules without a sort last). */
export function packagesOf(item: QuotaItem, rules: readonly ChargeRule[]): RetentionPackage[] {
  return [...rules]
    .sort((a, b) => (a.sort ?? Infinity) - (b.sort ?? Infinity))
    .map((rule) => {
      const id = clean(rule.id);
      const price = rule.unitPrice ?? 0;
      return {
        id,
        pricingConfigId: id,
        pricingItemId: clean(rule.planItemId) || id,
        pricingCode: clean(rule.quotaCode) || clean(item.quotaCode) || clean(item.itemId),
        name: clean(rule.name) || clean(rule.quotaCode) || clean(item.quotaName),
        priceCny: price,
        discountPriceCny: price,
        description: clean(rule.description),
        recommend: rule.recommend === true,
      };
    });
}

const time = (value: number | string | null | undefined): number | null => {
  const n = typeof value === 'string' ? (value.trim() && Number.isFinite(Number(value)) ? Number(value) : Date.parse(value)) : value;
  return typeof n === 'number' && Number.isFinite(n) && n > 0 ? n : null;
};
const CLOSED = ['expired', 'timeout', 'closed', 'canceled', 'cancelled'];

/** When the unpaid order stops being payable: its expiry, else its start plus the reserve; null without one. */
export function orderDeadline(order: UnpaidOrder): number | null {
  const expiry = time(order.payExpireTime);
  if (expiry !== null) return expiry;
  const start = time(order.payStartTime);
  const reserve = order.reserveTimeoutSeconds && order.reserveTimeoutSeconds > 0 ? order.reserveTimeoutSeconds : null;
  return start !== null && reserve !== null ? start + reserve * 1000 : null;
}

export function orderTimedOut(order: UnpaidOrder, now: number): boolean {
  const deadline = orderDeadline(order);
  if (deadline !== null) return deadline <= now;
  return [order.status, order.orderStatus, order.paymentStatus].some((s) => CLOSED.includes(clean(s).toLowerCase()));
}

export type AddonState = 'timedOut' | 'unpaid' | 'pending' | 'active' | 'none';

export function addonStateOf(addon: RetentionAddon | null, now: number): AddonState {
  if (addon?.unpaidOrder) return orderTimedOut(addon.unpaidOrder, now) ? 'timedOut' : 'unpaid';
  if (addon?.pending) return 'pending';
  if (addon?.active) return 'active';
  return 'none';
}

/** The days a package keeps: the number after 可保存 and before 天 in its description. */
export function keptDays(description: string): number | null {
  const match = /可保存\s*(\d+)\s*天/.exec(description);
  return match ? Number(match[1]) : null;
}

/** The first number followed by 天 in a description. */
const daysIn = (description: string): number | null => {
  const match = /(\d+)\s*天/.exec(description);
  return match ? Number(match[1]) : null;
};

export type ExtraLine = { moreDays: number } | { text: string };

/** The package's extra line: its own "比預設多保存 N 天", else the days above the item's limit, else its description. */
export function extraLineOf(pkg: RetentionPackage, limit: number | null | undefined): ExtraLine {
  const own = /比預設多保存\s*\d+\s*天/.exec(pkg.description);
  if (own) return { text: own[0] };
  const days = daysIn(pkg.description);
  if (days !== null && limit !== null && limit !== undefined && days > limit) return { moreDays: days - limit };
  return { text: pkg.description };
}

/** "基礎保存期限": the active (else pending) add-on's days when positive, else the item's limit; null for neither. */
export function baseDaysOf(addon: RetentionAddon | null, item: QuotaItem): number | null {
  const days = addon?.active?.retentionDays ?? addon?.pending?.retentionDays;
  if (days && days > 0) return days;
  return item.limitValue ?? null;
}

/** The order the purchase creates for a package, paying `points` of partner points and `payable` in cash. */
export function quotaOrderPayload(input: { tenantId: string; teravoTenantId: string; item: QuotaItem; pkg: RetentionPackage; points: number; payable: number }): Record<string, unknown> {
  const { tenantId, teravoTenantId, item, pkg, points, payable } = input;
  const code = pkg.pricingCode || clean(item.quotaCode) || clean(item.itemId);
  const days = daysIn(pkg.description);
  const price = pkg.priceCny || Math.max(0, pkg.discountPriceCny) || 0;
  return {
    teravoTenantId,
    bizId: `Retention_${tenantId}_${code}`,
    pricingConfigId: pkg.pricingConfigId,
    pricingCode: code,
    pricingItemId: pkg.pricingItemId || pkg.id,
    durationDays: days && days > 0 ? days : item.limitValue && item.limitValue > 0 ? item.limitValue : 0,
    priceCny: price,
    originalPriceCny: price,
    adjustmentAmountCny: null,
    adjustmentType: null,
    adjustmentRemark: null,
    creditSourceOrderId: null,
    creditSourceAddonId: null,
    creditSnapshotJson: null,
    identityType: null,
    name: null,
    refundKovaPoints: null,
    useTrial: false,
    deductQuvexPoints: points,
    payableCash: payable,
  };
}

/** Where the payment service sends the payer back: this page's origin, "/quota-payment/result" or "/cancel". */
export function returnAddresses(origin: string, tenantId: string, orderId: string): { resultURL: string; cancelURL: string } {
  const query = new URLSearchParams({ tenantId, orderId }).toString();
  return { resultURL: `${origin}/quota-payment/result?${query}`, cancelURL: `${origin}/quota-payment/cancel?${query}` };
}

/** An amount as a whole number in the zh-TW format. */
export const wholeAmount = (amount: number): string => new Intl.NumberFormat('zh-TW', { maximumFractionDigits: 0 }).format(amount);
