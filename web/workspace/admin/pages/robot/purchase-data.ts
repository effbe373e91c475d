// What the robot purchase reads and writes through the team administration calls: the packages of the robot
// pricing code, the partner points, the orders and their payment. A refused order throws the backend's message.
import { isObj, num, text } from '@/utilities/values';
import { adminCall } from '../../admin-calls';
import type { OrderAnswer } from '../payment/payment-rules';
import { ROBOT_PRICING_CODE } from './robots-data';
import { robotOrderOf, robotPackageOf, type RobotOrder, type RobotPackage } from './purchase-rules';

export interface PointsBalance {
  /** Partner points, else the product points. */
  balance: number;
  /** The payer in the points pool, once known. */
  teravoTenantId: string;
}

const itemsOf = (answer: unknown): unknown[] => (isObj(answer) && Array.isArray(answer.items) ? answer.items : []);

/** The order answer, or the backend's refusal thrown. */
async function ordered(answer: Promise<unknown>): Promise<OrderAnswer> {
  const data = await answer;
  if (!isObj(data) || data.success === false) throw new Error(isObj(data) ? (text(data.msg) ?? '') : '');
  return data;
}

export const purchaseData = {
  async packages(): Promise<RobotPackage[]> {
    const answer = await adminCall('listPricingPackagesByCode', { pricingCode: ROBOT_PRICING_CODE });
    return itemsOf(answer).map(robotPackageOf).filter((p): p is RobotPackage => p !== null);
  },
  async points(): Promise<PointsBalance> {
    const answer = await adminCall<{ quvexPoint?: unknown; currentKovaPoint?: unknown; teravoTenantId?: unknown } | undefined>('getCurrentKovaPoint');
    return { balance: num(answer?.quvexPoint) ?? num(answer?.currentKovaPoint) ?? 0, teravoTenantId: text(answer?.teravoTenantId)?.trim() ?? '' };
  },
  async orders(robotId: string): Promise<RobotOrder[]> {
    const answer = await adminCall('getTenantOrderList', { pageIndex: 0, bizId: robotId });
    return itemsOf(answer).map(robotOrderOf).filter((o): o is RobotOrder => o !== null);
  },
  createOrder: (payload: Record<string, unknown>) => ordered(adminCall('createRobotOrder', payload)),
  payOrder: (orderId: string, teravoTenantId: string) => ordered(adminCall('payRobotOrder', { orderId, teravoTenantId })),
};
