// What the quota page reads and writes, all through the team administration functions of the data facade.
// A read the backend refuses comes back empty; a refused change throws with the backend's message.
import { adminCall } from '../../admin-calls';
import { ordered } from '../payment/payment-data';
import { AUDIT_PAGE_SIZE, retentionItemsOf, type AuditRecord, type PointAuth, type QuotaItem } from './quota-rules';
import type { ChargeRule, RetentionAddon } from './retention-purchase-rules';

export interface AuditPage {
  items: AuditRecord[];
  pageIndex: number;
  totalCount: number;
  hasNextPage: boolean;
}

export interface RetentionCard {
  item: QuotaItem;
  /** The item's charge rules, in their order. */
  rules: ChargeRule[];
  ruleNames: string[];
  addon: RetentionAddon | null;
}

export interface QuotaDetail {
  retentionCount: number;
  cards: RetentionCard[];
}

interface Envelope {
  success?: unknown;
  msg?: unknown;
}

const listOf = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

async function retentionCard(tenantId: string, item: QuotaItem): Promise<RetentionCard> {
  const code = item.quotaCode?.trim();
  const [rules, addon] = await Promise.all([
    item.itemId ? adminCall<unknown>('getTenantQuotaPlanChargeRuleList', { itemId: item.itemId }) : Promise.resolve([]),
    code ? adminCall<RetentionAddon | undefined>('getTenantRetentionAddonCurrent', { tenantId, quotaCode: code }) : Promise.resolve(undefined),
  ]);
  const sorted = listOf<ChargeRule>(rules).sort((a, b) => (a.sort ?? Infinity) - (b.sort ?? Infinity));
  return { item, rules: sorted, ruleNames: sorted.map((r) => r.name?.trim() || r.quotaCode?.trim() || '').filter(Boolean), addon: addon ?? null };
}

async function changed(answer: Promise<unknown>, fallback: string): Promise<void> {
  const envelope = (await answer) as Envelope | undefined;
  if (envelope?.success !== true) throw new Error((typeof envelope?.msg === 'string' && envelope.msg.trim()) || fallback);
}

export const quotaData = {
  authorisation: async (tenantId: string): Promise<PointAuth> => (await adminCall<PointAuth | undefined>('getPointAuthItem', tenantId)) ?? {},
  points: async (): Promise<number> => (await adminCall<{ currentKovaPoint?: number } | undefined>('getCurrentKovaPoint'))?.currentKovaPoint ?? 0,
  audits: async (tenantId: string, pageIndex: number): Promise<AuditPage> => {
    const answer = await adminCall<Partial<AuditPage> | undefined>('getPointAuditList', { tenantId, pageIndex, pageSize: AUDIT_PAGE_SIZE });
    if (!answer) throw new Error('');
    return { items: listOf(answer.items), pageIndex: answer.pageIndex ?? pageIndex, totalCount: answer.totalCount ?? 0, hasNextPage: !!answer.hasNextPage };
  },
  detail: async (tenantId: string): Promise<QuotaDetail> => {
    const answer = await adminCall<{ items?: QuotaItem[] } | undefined>('getTenantQuotaUsageDetail', { tenantId });
    const { all, shown } = retentionItemsOf(listOf<QuotaItem>(answer?.items));
    return { retentionCount: all.length, cards: await Promise.all(shown.map((item) => retentionCard(tenantId, item))) };
  },
  authorise: (tenantId: string, openId: string | null | undefined, fallback: string) => changed(adminCall('authorizePoint', { tenantId, openId }), fallback),
  revoke: (tenantId: string, fallback: string) => changed(adminCall('unauthorizePoint', tenantId), fallback),
  createOrder: (payload: Record<string, unknown>) => ordered(adminCall('createQuotaOrder', payload)),
  payOrder: (request: { orderId: string; teravoTenantId: string; tenantId: string; resultURL: string; cancelURL: string }) => ordered(adminCall('payQuotaOrder', request)),
  async cancelOrder(orderId: string): Promise<void> {
    if (!(await adminCall<boolean>('cancelTenantRetentionAddonOrder', { orderId }))) throw new Error('');
  },
};
