// What every purchase of the administration pages shares: paying part of a price with partner points (4
// points to one unit of currency), telling an order that still waits for its payment from a settled one, which
// payment address may be shown in the payment frame, and which window message is the payment's result.
export const POINTS_PER_UNIT = 4;

export interface Deduction {
  /** The points taken: the input, capped by the balance and by the price. */
  points: number;
  /** The part of the price the points cover. */
  covered: number;
  payable: number;
}

/** The deduction field keeps digits only. */
export const digitsOnly = (input: string): string => input.replace(/\D+/g, '');

/** The most points one price takes: floor(price × 4), never above the balance. */
const pointsCap = (balance: number, price: number) => Math.max(0, Math.min(Math.floor(balance), Math.floor(price * POINTS_PER_UNIT)));

export function deductionOf(input: string, balance: number, price: number): Deduction {
  const asked = Number.parseInt(digitsOnly(input) || '0', 10);
  const points = Math.min(asked > 0 ? asked : 0, pointsCap(balance, price));
  const covered = Math.min(price, points / POINTS_PER_UNIT);
  return { points, covered, payable: Math.max(0, price - covered) };
}

/** "Use all": the largest multiple of 4 the balance and the price allow. */
export const fullDeduction = (balance: number, price: number): number => pointsCap(balance, price) - (pointsCap(balance, price) % POINTS_PER_UNIT);

/** Points the payment service cannot take: anything above 0 that is not a multiple of 4. */
export const badPointCount = (points: number): boolean => points > 0 && points % POINTS_PER_UNIT !== 0;

export interface OrderAnswer {
  orderId?: unknown;
  payUrl?: unknown;
  needPay?: unknown;
  status?: unknown;
  orderStatus?: unknown;
  paymentStatus?: unknown;
  latestOrderStatus?: unknown;
}

const PAID = ['paid', 'success', 'succeeded', 'completed', 'complete', 'done'];
const WAITING = ['unpaid', 'pending', 'created'];
const lower = (value: unknown) => (typeof value === 'string' ? value.trim().toLowerCase() : '');

/** A settled order: a paid status, the number 30, or the service saying it needs no payment. */
export function isPaidOrder(answer: OrderAnswer): boolean {
  if (answer.needPay === false || answer.status === 30) return true;
  return [answer.status, answer.orderStatus, answer.paymentStatus, answer.latestOrderStatus].some((s) => PAID.includes(lower(s)));
}

/** An order that still has to be paid before its address can be shown. */
export function waitsForPayment(answer: OrderAnswer): boolean {
  if (answer.needPay === true) return true;
  if (isPaidOrder(answer)) return false;
  return [answer.status, answer.orderStatus, answer.paymentStatus, answer.latestOrderStatus].some((s) => WAITING.includes(lower(s)));
}

/**
 * The payment address the frame may show: an http(s) address of another origin than the workspace's. The frame
 * keeps its own origin (the payment page must talk to its service and sign its result with its origin), so an
 * address of the workspace's own origin would run with the workspace's rights and is never shown.
 */
export function frameAddressOf(raw: unknown, workspaceOrigin: string): string | null {
  if (typeof raw !== 'string' || !raw.trim()) return null;
  let url: URL;
  try {
    url = new URL(raw.trim());
  } catch {
    return null;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
  return url.origin === workspaceOrigin ? null : url.href;
}

/** The origin the payment results come from: the GraphQL endpoint's. */
export function paymentOriginOf(graphqlUrl: string): string | null {
  try {
    return new URL(graphqlUrl).origin;
  } catch {
    return null;
  }
}

export type OrderType = 'robot' | 'quota';

export interface PaymentResult {
  orderId: string;
  status: string;
}

/** The payment's result from a window message, or null for anything else (another origin, kind or order). */
export function paymentResultOf(origin: string, data: unknown, expected: { origin: string | null; orderType: OrderType; orderId: string }): PaymentResult | null {
  if (!expected.origin || origin !== expected.origin) return null;
  if (!data || typeof data !== 'object') return null;
  const message = data as { source?: unknown; type?: unknown; payload?: unknown };
  if (message.source !== 'kova-bff' || message.type !== 'payment.finished') return null;
  const payload = message.payload && typeof message.payload === 'object' ? (message.payload as { orderType?: unknown; orderId?: unknown; status?: unknown }) : null;
  if (!payload || payload.orderType !== expected.orderType || payload.orderId !== expected.orderId) return null;
  return { orderId: expected.orderId, status: typeof payload.status === 'string' ? payload.status : '' };
}
