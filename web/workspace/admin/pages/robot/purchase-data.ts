// What the robot purchase reads and writes through the team administration calls: the packages of the robot
// pricing code, the orders and their payment. A refused order throws the backend's message.
import { isObj } from '@/utilities/values';
import { adminCall } from '../../admin-calls';
import { ordered } from '../payment/payment-data';
import { ROBOT_PRICING_CODE } from './robots-data';
import { robotOrderOf, robotPackageOf, type RobotOrder, type RobotPackage } from './purchase-rules';

const itemsOf = (answer: unknown): unknown[] => (isObj(answer) && Array.isArray(answer.items) ? answer.items : []);


export const purchaseData = {
  async packages(): Promise<RobotPackage[]> {
    const answer = await adminCall('listPricingPackagesByCode', { pricingCode: ROBOT_PRICING_CODE });
    return itemsOf(answer).map(robotPackageOf).filter((p): p is RobotPackage => p !== null);
  },
  async orders(robotId: string): Promise<RobotOrder[]> {
    const answer = await adminCall('getTenantOrderList', { pageIndex: 0, bizId: robotId });
    return itemsOf(answer).map(robotOrderOf).filter((o): o is RobotOrder => o !== null);
  },
  createOrder: (payload: Record<string, unknown>) => ordered(adminCall('createRobotOrder', payload)),
  payOrder: (orderId: string, teravoTenantId: string) => ordered(adminCall('payRobotOrder', { orderId, teravoTenantId })),
};
