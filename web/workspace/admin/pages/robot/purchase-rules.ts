// The robot purchase's rules: the packages as the purchase view lists them (trials hidden once used), their
// labels and prices, and the orders of a robot's history with their state.
import { isObj, millis, num, text, trimmed } from '@/utilities/values';
import { positive } from './robot-card-rules';

export interface RobotPackage {
  id: string;
  name: string;
  code: string;
  description: string;
  pricingConfigId: string;
  pricingCode: string;
  pricingItemId: string;
  priceCny: number | null;
  discountPriceCny: number | null;
  durationMonths: number | null;
  trialEnabled: boolean;
  trialDays: number | null;
}

export function robotPackageOf(raw: unknown): RobotPackage | null {
  if (!isObj(raw)) return null;
  const id = trimmed(raw.id) ?? '';
  if (!id) return null;
  return {
    id,
    name: text(raw.name) ?? '',
    code: text(raw.code) ?? '',
    description: text(raw.description) ?? '',
    pricingConfigId: trimmed(raw.pricingConfigId) ?? '',
    pricingCode: trimmed(raw.pricingCode) ?? '',
    pricingItemId: trimmed(raw.pricingItemId) ?? '',
    priceCny: num(raw.priceCny) ?? null,
    discountPriceCny: num(raw.discountPriceCny) ?? null,
    durationMonths: num(raw.durationMonths) ?? null,
    trialEnabled: raw.trialEnabled === true,
    trialDays: num(raw.trialDays) ?? null,
  };
}

/** The packages the team may buy: trials only while the team has not used its trial. */
export const shownPackages = (packages: readonly RobotPackage[], trialUsed: boolean): RobotPackage[] => packages.filter((p) => !(trialUsed && p.trialEnabled));

/** What the package costs: the discount price, else the price, never below 0. */
export const packagePrice = (p: RobotPackage): number => Math.max(0, p.discountPriceCny ?? p.priceCny ?? 0);

/** Whether the package shows a struck-through original price. */
export const isDiscounted = (p: RobotPackage): boolean => p.discountPriceCny !== null && p.priceCny !== null && p.discountPriceCny < p.priceCny;

/** "¥" and the amount: no decimals when whole, else two. */
export const yuanText = (amount: number): string => `¥${Number.isInteger(amount) ? String(amount) : amount.toFixed(2)}`;

/** "¥" and the amount with two decimals, as the pay step's figures show. */
export const yuanCents = (amount: number): string => `¥${amount.toFixed(2)}`;

/** A translated text (key and values) or the package's own words. */
export type Label = { key: string; count?: number } | { raw: string };

export function packageLabel(p: RobotPackage): Label {
  if (p.durationMonths && p.durationMonths > 0) return { key: 'robotSettingsPanel.purchase.durationMonths', count: p.durationMonths };
  if (p.trialEnabled && p.trialDays) return { key: 'robotSettingsPanel.purchase.trialDays', count: p.trialDays };
  return { raw: p.name || p.code || p.id };
}

export function packageDescription(p: RobotPackage): Label {
  if (p.description.trim()) return { raw: p.description };
  if (p.durationMonths === 1) return { key: 'robotSettingsPanel.purchase.monthlyPackage' };
  if (p.durationMonths === 12) return { key: 'robotSettingsPanel.purchase.yearlyPackage' };
  return { raw: p.name };
}

export interface RobotOrder {
  orderId: string;
  status: string;
  durationDays: number | null;
  createTime: number | null;
  paidTime: number | null;
  priceCny: number;
  payableCash: number;
  deductKovaPoints: number;
  deductQuvexPoints: number;
}

const time = (value: unknown): number | null => positive(millis(value));

export function robotOrderOf(raw: unknown): RobotOrder | null {
  if (!isObj(raw)) return null;
  return {
    orderId: trimmed(raw.orderId) ?? trimmed(raw.id) ?? '',
    status: text(raw.status) ?? text(raw.orderStatus) ?? text(raw.payStatus) ?? '',
    durationDays: num(raw.durationDays) ?? null,
    createTime: time(raw.createTime),
    paidTime: time(raw.paidTime),
    priceCny: num(raw.priceCny) ?? 0,
    payableCash: num(raw.payableCash) ?? 0,
    deductKovaPoints: num(raw.deductKovaPoints) ?? 0,
    deductQuvexPoints: num(raw.deductQuvexPoints) ?? 0,
  };
}

const STATUS_KEYS: Record<string, string> = {
  pending: 'pending',
  created: 'pending',
  paid: 'paid',
  failed: 'failed',
  expired: 'expired',
  canceled: 'canceled',
  cancelled: 'canceled',
  closed: 'closed',
  replaced: 'replaced',
  unpaid: 'pending',
};

/** The order's state label: a known state's text key, the status as it is, or "Unknown" without one. */
export function orderStatusLabel(status: string): Label {
  const value = status.trim();
  if (!value) return { raw: 'Unknown' };
  const key = STATUS_KEYS[value.toLowerCase()];
  return key ? { key: `robotSettingsPanel.payment.status.${key}` } : { raw: value };
}

/** A payment result's status word that means the payment went through. */
export const paymentSucceeded = (status: string): boolean => status.trim().toLowerCase() === 'success';
