// Points, quotas, the retention add-on and orders.
import { tenantOperations } from '../../../transport/operations';
import { isObj, num, type Obj } from '@/utilities/values';
import { callOperation } from '../envelope';
import { counts, mapFields, values, type FieldSpec } from './fieldMap';
import { flagMutation, orderMutation, plainRead } from './shapes';

const USAGE_DETAIL: FieldSpec = {
  ...values('tenantId', 'tenantName', 'tenantType', 'planId', 'planName', 'scopeType', 'snapshotTime'),
  riskSummary: { ...counts('overLimitCount', 'highUsageCount'), lowBalanceAlert: 'flag', status: 'value' },
  usageSummary: counts('quotaItemCount', 'overLimitCount', 'deviationCount'),
  items: [{
    ...values('itemId', 'quotaCode', 'quotaName', 'categoryCode', 'categoryName', 'unit', 'status', 'chargePolicyType', 'chargePolicyLabel', 'displayHint', 'lastUpdateTime'),
    ...counts('limitValue', 'usedValue', 'remainingValue', 'usageRate', 'pointDeductUnitPrice'),
    overLimit: 'flag',
  }],
};

const CHARGE_RULE: FieldSpec = {
  ...values('id', 'createTime', 'updateTime', 'planItemId', 'quotaCode', 'ruleType', 'name', 'description', 'billingUnit', 'currency', 'effectUnit', 'effectiveDate', 'status'),
  ...counts('unitPrice', 'effectValue', 'sort'),
  recommend: 'flag',
};

const RETENTION_ADDON: FieldSpec = {
  ...values('id', 'status', 'orderId', 'pricingCode', 'pricingItemId', 'startTime', 'activateTime', 'expireTime', 'paidTime', 'graceEndTime'),
  ...counts('retentionDays', 'priceCny', 'accumulatedDurationDays', 'accumulatedPaidAmountCny'),
};

const RETENTION: FieldSpec = {
  ...values('tenantId', 'quotaCode'),
  active: RETENTION_ADDON,
  pending: RETENTION_ADDON,
  unpaidOrder: {
    ...values('orderId', 'accountId', 'bizId', 'pricingCode', 'pricingItemId', 'status', 'payUrl', 'teravoOrderId', 'ddpayOrderId', 'orderStatus', 'pointsStatus', 'paymentStatus', 'payStartTime', 'payExpireTime'),
    ...counts('durationDays', 'priceCny', 'originalPriceCny', 'payableCash', 'reserveTimeoutSeconds'),
  },
};

const POINT_AUTH: FieldSpec = { ...values('tenantId', 'openId', 'status'), authorized: 'flag' };

const POINT_AUDITS: FieldSpec = {
  hasNextPage: 'flag',
  ...counts('pageIndex', 'totalCount', 'currentMonthDeductPointCount'),
  items: [{
    ...values('id', 'createTime', 'updateTime', 'auditScene', 'title', 'subtitle', 'category', 'quotaCode', 'status', 'sourceType', 'sourceBizId', 'remark', 'snapshotJson', 'occurredAt'),
    ...counts('kovaPointsChange', 'pointChangeAmount'),
  }],
};

const ORDERS: FieldSpec = { items: 'value', ...counts('totalCount', 'count', 'pageNo', 'pageIndex', 'pageSize'), hasNextPage: 'flag' };

/** A read whose answer is mapped when there is one. */
async function mappedRead(operation: Parameters<typeof plainRead>[0], variables: Obj, spec: FieldSpec): Promise<Obj | undefined> {
  const data = await plainRead(operation, variables);
  return isObj(data) ? mapFields(data, spec) : undefined;
}

export const getTenantQuotaUsageDetail = (request: Obj = {}) => mappedRead(tenantOperations.tenantQuotaUsageDetail, { request }, USAGE_DETAIL);
export const getTenantRetentionAddonCurrent = (request: Obj = {}) => mappedRead(tenantOperations.tenantRetentionAddonCurrent, { request }, RETENTION);
export const getPointAuthItem = (tenantId: string) => mappedRead(tenantOperations.pointAuthItem, { tenantId }, POINT_AUTH);
export const getPointAuditList = (request: Obj = {}) => mappedRead(tenantOperations.pointAuditList, { request }, POINT_AUDITS);
export const getTenantOrderList = (request: Obj = {}) => mappedRead(tenantOperations.tenantOrderList, { request }, ORDERS);

export async function getTenantQuotaPlanChargeRuleList(request: Obj = {}): Promise<Obj[] | undefined> {
  const data = await plainRead(tenantOperations.tenantQuotaPlanChargeRuleList, { request });
  return Array.isArray(data) ? data.map((rule) => mapFields(rule, CHARGE_RULE)) : undefined;
}

export interface KovaPoints {
  currentKovaPoint: number;
  teravoTenantId: unknown;
  quvexPoint: unknown;
}

export async function getCurrentKovaPoint(): Promise<KovaPoints | undefined> {
  const data = await plainRead(tenantOperations.currentKovaPoint, {});
  if (!isObj(data)) return undefined;
  return { currentKovaPoint: num(data.currentKovaPoint) ?? num(data.quvexPoint) ?? 0, teravoTenantId: data.teravoTenantId ?? null, quvexPoint: data.quvexPoint ?? null };
}

export const createRobotOrder = (request: Obj) => orderMutation(tenantOperations.createRobotOrder, request);
export const createQuotaOrder = (request: Obj) => orderMutation(tenantOperations.createQuotaOrder, request);
export const payRobotOrder = (request: Obj) => orderMutation(tenantOperations.payRobotOrder, request);
export const payQuotaOrder = (request: Obj) => orderMutation(tenantOperations.payQuotaOrder, request);
export const getRobotOrderStatus = (request: Obj) => orderMutation(tenantOperations.robotOrderStatus, request);
export const cancelTenantRetentionAddonOrder = (request: Obj) => flagMutation(tenantOperations.cancelTenantRetentionAddonOrder, { request });

/** The whole envelope: the screen shows the backend's words either way. */
export const authorizePoint = async (request: Obj) => callOperation(tenantOperations.authorizePoint, { request });
export const unauthorizePoint = async (tenantId: string) => callOperation(tenantOperations.unauthorizePoint, { tenantId });
