// Entry reasons: why a customer came in (a QR code, a product page, a campaign, ...), with their counters.
import { tenantOperations } from '../../../transport/operations';
import { isObj, num, text, type Obj } from '@/utilities/values';
import { callOperation } from '../envelope';
import { EMPTY_LIST, flagMutation, mustSucceed, readA } from './shapes';

export type InboundReasonType = 'qrcode' | 'product' | 'activity' | 'signature' | 'support' | 'pricing' | 'custom';
export type InboundReasonStatus = 'active' | 'inactive' | 'expiring' | 'expired';

export const SOURCE_TYPES: Record<InboundReasonType, string> = {
  qrcode: 'SCAN_QR_CODE', product: 'PRODUCT_CONSULT', activity: 'PROMOTION_CONSULT', signature: 'SIGNATURE', support: 'CUSTOMER_SUPPORT',
  pricing: 'PRICING_CONSULT', custom: 'CUSTOM',
};

export const STATUSES: Record<InboundReasonStatus, string> = { active: 'Enable', inactive: 'Disable', expiring: 'Expiring', expired: 'Expired' };

const ALIASES: Array<[InboundReasonType, string[]]> = [
  ['qrcode', ['qrcode', 'qr', 'qrcodes', 'scan', 'scancode', 'scanqrcode', 'scanqr', '掃碼進線', '扫码进线']],
  ['product', ['product', 'productconsultation', 'productinquiry', 'productconsult', 'productpage', 'goods', 'commodity', '商品咨詢', '商品咨询']],
  ['activity', ['activity', 'activityconsultation', 'campaign', 'event', 'promotion', 'promotionconsult', 'promotionconsultation', '活動咨詢', '活动咨询']],
  ['signature', ['signature', 'signatureentry', 'sign', 'emailsignature', '簽名檔進線', '签名档进线']],
  ['support', ['support', 'customersupport', 'service', 'chat', '客服支援', '客服支持']],
  ['pricing', ['pricing', 'pricingconsultation', 'pricingconsult', 'price', 'quote', '定價咨詢', '定价咨询']],
];

/** A backend source type in any spelling ("Scan QR Code", "SCAN_QR_CODE", "scan-qr") to the screen's type. */
export function inboundReasonType(sourceType: unknown): InboundReasonType {
  const key = typeof sourceType === 'string' ? sourceType.toLowerCase().replace(/[\s_-]/g, '') : '';
  return ALIASES.find(([, aliases]) => aliases.includes(key))?.[0] ?? 'custom';
}

export function inboundReasonStatus(status: unknown): InboundReasonStatus {
  if (status === 'Disable') return 'inactive';
  if (status === 'Expiring') return 'expiring';
  if (status === 'Expired') return 'expired';
  return 'active';
}

export interface InboundReason {
  id: string;
  name: string;
  description: unknown;
  type: InboundReasonType;
  status: InboundReasonStatus;
  businessId: unknown;
  inboundCount: number;
  inboundTransferCount: number;
  createdAt: unknown;
  updatedAt: unknown;
  validityPeriod?: number;
  webchatUrl: unknown;
}

export function mapInboundReason(item: unknown, webchatUrl: unknown = null): InboundReason | null {
  if (!isObj(item) || !text(item.id) || !text(item.sourceName)) return null;
  const reason: InboundReason = {
    id: item.id as string, name: item.sourceName as string, description: item.description ?? null, type: inboundReasonType(item.sourceType),
    status: inboundReasonStatus(item.status), businessId: item.businessId ?? null, inboundCount: num(item.inboundCount) ?? 0,
    inboundTransferCount: num(item.inboundTransferCount) ?? 0, createdAt: item.createTime ?? null, updatedAt: item.updateTime ?? null, webchatUrl,
  };
  const validity = num(item.validityPeriod);
  if (validity !== undefined) reason.validityPeriod = validity;
  return reason;
}

export interface InboundReasonQuery {
  key?: string;
  pageIndex?: number;
  pageSize?: number;
  type?: InboundReasonType;
  status?: InboundReasonStatus;
}

export async function listInboundReasons(query: InboundReasonQuery = {}) {
  const request: Obj = { pageIndex: query.pageIndex ?? 0, pageSize: query.pageSize ?? 20 };
  const key = text(query.key)?.trim();
  if (key) request.key = key;
  if (query.type) request.sourceType = SOURCE_TYPES[query.type];
  if (query.status) request.status = STATUSES[query.status];
  const answer = await readA<Obj>(tenantOperations.inboundReasonList, { request }, { ...EMPTY_LIST });
  const webchatUrl = answer.webchatUrl ?? null;
  const items = (Array.isArray(answer.items) ? answer.items : []).map((i) => mapInboundReason(i, webchatUrl)).filter((r): r is InboundReason => r !== null);
  return { ...answer, items };
}

export interface InboundReasonInput {
  id?: string;
  name: string;
  description?: string;
  type: InboundReasonType;
  businessId?: string;
  status: InboundReasonStatus;
  validityPeriod?: number;
}

export async function saveInboundReason(input: InboundReasonInput): Promise<InboundReason> {
  const request: Obj = {
    sourceName: input.name.trim(), description: input.description, sourceType: SOURCE_TYPES[input.type], businessId: input.businessId,
    status: input.status === 'active' || input.status === 'expiring', validityPeriod: input.validityPeriod,
  };
  if (text(input.id)?.trim()) request.id = input.id!.trim();
  const envelope = await callOperation(tenantOperations.saveInboundReason, { request });
  return mustSucceed(envelope, '保存進線原因失敗', (data) => mapInboundReason(data));
}

export const enableInboundReason = (id: string) => flagMutation(tenantOperations.enableInboundReason, { enableInboundReasonId: id });
export const disableInboundReason = (id: string) => flagMutation(tenantOperations.disableInboundReason, { disableInboundReasonId: id });
export const deleteInboundReason = (id: string) => flagMutation(tenantOperations.deleteInboundReason, { deleteInboundReasonId: id });
