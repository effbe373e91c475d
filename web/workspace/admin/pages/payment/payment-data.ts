// What every purchase reads through the team administration calls: the partner points it may pay with and
// the payer in the points pool; and how an order's answer (or its refusal) comes back.
import { isObj, num, text } from '@/utilities/values';
import { adminCall } from '../../admin-calls';
import type { OrderAnswer } from './payment-rules';

export interface PointsBalance {
  /** Partner points, else the product points. */
  balance: number;
  /** The payer in the points pool; empty when the backend has none. */
  teravoTenantId: string;
}

export async function readPoints(): Promise<PointsBalance> {
  const answer = await adminCall<{ quvexPoint?: unknown; currentKovaPoint?: unknown; teravoTenantId?: unknown } | undefined>('getCurrentKovaPoint');
  return { balance: num(answer?.quvexPoint) ?? num(answer?.currentKovaPoint) ?? 0, teravoTenantId: text(answer?.teravoTenantId)?.trim() ?? '' };
}

/** An order or payment answer, or the backend's refusal thrown with its message. */
export async function ordered(answer: Promise<unknown>): Promise<OrderAnswer> {
  const data = await answer;
  if (!isObj(data) || data.success === false) throw new Error(isObj(data) ? (text(data.msg) ?? '') : '');
  return data;
}
