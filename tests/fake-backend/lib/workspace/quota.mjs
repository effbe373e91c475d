// Points and quotas of a team: the points balance and its automatic-deduction authorisation, the quota
// items with the retention add-ons' charge rules, and the points audit records read in pages.
import { indexPage, ok } from './store.mjs';
import { refuse, withViewer } from './viewer.mjs';

const AUDIT_START = Date.UTC(2026, 11, 1, 2, 0);
const AUDIT_KINDS = [
  { auditScene: 'QuotaDeduct', quotaCode: 'CUSTOMER_LIMIT', status: 'success', pointChangeAmount: -8, remark: '客戶數超額' },
  { auditScene: 'OrderPaid', quotaCode: 'MESSAGE_RETENTION', status: 'success', pointChangeAmount: -40, remark: '訊息保存延長包' },
  { auditScene: 'OrderCompensation', quotaCode: 'BROADCAST_LIMIT', status: 'booked', pointChangeAmount: 12, remark: '' },
];

/** The team's points state (partner points start at 1000); the audit records are made once, newest last, four hours apart. */
export function pointsOf(tenant) {
  const points = (tenant.admin.points ??= {});
  points.quvex ??= 1000;
  points.audits ??= Array.from({ length: 45 }, (_, i) => ({
    id: `audit-${String(i + 1).padStart(2, '0')}`, category: 'points', sourceType: 'Teravo', title: '', subtitle: '',
    occurredAt: AUDIT_START + i * 4 * 3_600_000, createTime: AUDIT_START + i * 4 * 3_600_000, ...AUDIT_KINDS[i % AUDIT_KINDS.length],
  }));
  return points;
}

const QUOTA_ITEMS = [
  { itemId: 'item-employee', quotaCode: 'EMPLOYEE_LIMIT', quotaName: '員工(秘書)數量', limitValue: 50, usedValue: 3, unit: '人', chargePolicyLabel: '超額扣點' },
  { itemId: 'item-message-retention', quotaCode: 'MESSAGE_RETENTION', quotaName: '訊息保存天數', limitValue: 180, usedValue: 0, unit: '天', displayHint: '超過期限的訊息將被清除', chargePolicyLabel: '1年/2年' },
  { itemId: 'item-attachment-retention', quotaCode: 'ATTACHMENT_RETENTION', quotaName: '附件保存天數', limitValue: 90, usedValue: 0, unit: '天', chargePolicyLabel: '1年/2年' },
];

const CHARGE_RULES = {
  'item-message-retention': [
    { id: 'rule-msg-2y', name: '訊息延長 2 年', description: '可保存730天', unitPrice: 180, sort: 2, recommend: false },
    { id: 'rule-msg-1y', name: '訊息延長 1 年', description: '可保存365天', unitPrice: 100, sort: 1, recommend: true },
  ],
  'item-attachment-retention': [{ id: 'rule-att-1y', name: '附件延長 1 年', description: '可保存365天', unitPrice: 120, sort: 1, recommend: true }],
};

/** A retention charge rule by id with the quota item it extends. */
export function chargeRuleOf(id) {
  for (const [itemId, rules] of Object.entries(CHARGE_RULES)) {
    const rule = rules.find((r) => r.id === id);
    if (rule) return { rule, item: QUOTA_ITEMS.find((item) => item.itemId === itemId) };
  }
  return null;
}

const ownTeam = (viewer, tenantId) => {
  if (tenantId !== undefined && tenantId !== viewer.tenantId) refuse('團隊不存在', 'TENANT_NOT_FOUND');
};
const onlyOwner = (viewer) => {
  if (viewer.employee?.joinType !== 'Owner') refuse('只有團隊擁有者可以操作', 'FORBIDDEN');
};

export const quotaHandlers = {
  CurrentKovaPoint: withViewer((viewer) => ok({ currentKovaPoint: pointsOf(viewer.tenant).balance ?? 1200, teravoTenantId: `teravo-${viewer.tenantId}`, quvexPoint: pointsOf(viewer.tenant).quvex })),
  PointAuthItem: withViewer((viewer, _r, args) => {
    ownTeam(viewer, args.tenantId);
    const { authorized, revoked } = pointsOf(viewer.tenant);
    return ok({ tenantId: viewer.tenantId, openId: viewer.employee?.id ?? null, status: authorized ? 'Authorized' : revoked ? 'disabled' : 'Unauthorized', authorized: !!authorized });
  }),
  AuthorizePoint: withViewer((viewer, request) => {
    onlyOwner(viewer);
    ownTeam(viewer, request.tenantId);
    if (!request.openId) refuse('缺少授權帳號', 'OPEN_ID_REQUIRED');
    pointsOf(viewer.tenant).authorized = true;
    return ok(true);
  }),
  UnauthorizePoint: withViewer((viewer, _r, args) => {
    onlyOwner(viewer);
    ownTeam(viewer, args.tenantId);
    const points = pointsOf(viewer.tenant);
    if (!points.authorized) refuse('尚未授權', 'NOT_AUTHORIZED');
    Object.assign(points, { authorized: false, revoked: true });
    return ok(true);
  }),
  PointAuditList: withViewer((viewer, request) => {
    ownTeam(viewer, request.tenantId);
    const newestFirst = [...pointsOf(viewer.tenant).audits].reverse();
    return ok({ ...indexPage(viewer.ws, newestFirst, { pageIndex: request.pageIndex, pageSize: 20, defaultPageSize: 20 }), currentMonthDeductPointCount: 0 });
  }),
  TenantQuotaUsageDetail: withViewer((viewer, request) => {
    ownTeam(viewer, request.tenantId);
    return ok({
      tenantId: viewer.tenantId, tenantName: viewer.tenant.name, planName: '標準方案', snapshotTime: Date.now(),
      riskSummary: { overLimitCount: 0, highUsageCount: 0, lowBalanceAlert: false }, usageSummary: { quotaItemCount: QUOTA_ITEMS.length, overLimitCount: 0, deviationCount: 0 },
      items: QUOTA_ITEMS,
    });
  }),
  TenantQuotaPlanChargeRuleList: withViewer((viewer, request) => ok((CHARGE_RULES[request.itemId] ?? []).map((rule) => ({ ...rule, planItemId: request.itemId, quotaCode: null })))),
  TenantRetentionAddonCurrent: withViewer((viewer, request) => {
    ownTeam(viewer, request.tenantId);
    const addon = pointsOf(viewer.tenant).retention?.[request.quotaCode] ?? {};
    return ok({ tenantId: viewer.tenantId, quotaCode: request.quotaCode ?? null, active: addon.active ?? null, pending: addon.pending ?? null, unpaidOrder: addon.unpaidOrder ?? null });
  }),
};

