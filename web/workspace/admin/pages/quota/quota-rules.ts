// The quota page's rules: the authorisation's state, which quota items are the retention items, the audit
// records' type, item and status, and the paging and summary of the audit records.
export const AUDIT_PAGE_SIZE = 20;
export const FIRST_AUDIT_PAGE = 0;

export interface PointAuth {
  authorized?: boolean | null;
  status?: string | null;
  openId?: string | null;
}

export interface QuotaItem {
  itemId?: string | null;
  quotaCode?: string | null;
  quotaName?: string | null;
  limitValue?: number | null;
  unit?: string | null;
  displayHint?: string | null;
  chargePolicyLabel?: string | null;
}

export interface AuditRecord {
  id?: string | null;
  occurredAt?: number | string | null;
  createTime?: number | string | null;
  auditScene?: string | null;
  category?: string | null;
  sourceType?: string | null;
  quotaCode?: string | null;
  title?: string | null;
  remark?: string | null;
  subtitle?: string | null;
  status?: string | null;
  pointChangeAmount?: number | null;
}

export type AuthState = 'authorized' | 'revoked' | 'unauthorized';

export function authStateOf(auth: PointAuth | null | undefined): AuthState {
  if (auth?.authorized) return 'authorized';
  const status = (auth?.status ?? '').trim().toLowerCase();
  return status === 'disable' || status === 'disabled' ? 'revoked' : 'unauthorized';
}

const MESSAGE_RETENTION = 'MESSAGE_RETENTION';
const ATTACHMENT_RETENTION = 'ATTACHMENT_RETENTION';

function retentionKind(item: QuotaItem): 'message' | 'attachment' | null {
  const name = (item.quotaName ?? '').trim();
  const codes = [item.quotaCode, item.itemId].map((c) => (c ?? '').toUpperCase());
  if (name === '訊息保存天數' || codes.some((c) => c.includes(MESSAGE_RETENTION))) return 'message';
  if (name === '附件保存天數' || codes.some((c) => c.includes(ATTACHMENT_RETENTION))) return 'attachment';
  return null;
}

/** Every retention item (for the count), and the ones shown: one message retention, then one attachment retention. */
export function retentionItemsOf(items: readonly QuotaItem[]): { all: QuotaItem[]; shown: QuotaItem[] } {
  const all = items.filter((item) => retentionKind(item) !== null);
  const shown = (['message', 'attachment'] as const).map((kind) => all.find((item) => retentionKind(item) === kind)).filter((item): item is QuotaItem => !!item);
  return { all, shown };
}

/** The plan chips: the charge rules' names, else the item's charge policy split at "/". */
export function planChipsOf(item: QuotaItem, ruleNames: readonly string[]): string[] {
  const names = ruleNames.map((n) => n.trim()).filter(Boolean);
  if (names.length) return names;
  return (item.chargePolicyLabel ?? '').split('/').map((p) => p.trim()).filter(Boolean);
}

export const AUDIT_TYPES = ['quotadeduct', 'orderpaid', 'ordercompensation'] as const;
export type AuditType = (typeof AUDIT_TYPES)[number];

/** The record's type key, or null when its text is the record's own category. */
export function auditTypeOf(record: AuditRecord): AuditType | null {
  const first = [record.auditScene, record.category, record.sourceType].find((v) => !!v?.trim()) ?? '';
  const type = first.trim().toLowerCase();
  return (AUDIT_TYPES as readonly string[]).includes(type) ? (type as AuditType) : null;
}

export const QUOTA_CODES = [
  'SERVICE_ACCOUNT_LIMIT', 'EMPLOYEE_LIMIT', 'CUSTOMER_LIMIT', 'ASSISTANT_LIMIT', 'CHANNEL_BINDING_LIMIT', 'TAG_LIMIT', 'ENTRY_REASON_LIMIT',
  'BROADCAST_LIMIT', 'STORAGE_SPACE', 'MESSAGE_RETENTION', 'ATTACHMENT_RETENTION', 'WEBCHAT_ENTRY_LIMIT', 'BUSINESS_CARD_TEMPLATE_LIMIT',
] as const;
export type QuotaCode = (typeof QUOTA_CODES)[number];

/** The record's quota item key (the "_DAYS" forms of the retention codes count as the same), or null. */
export function auditItemOf(record: AuditRecord): QuotaCode | null {
  const code = (record.quotaCode ?? '').trim().toUpperCase().replace(/^(MESSAGE_RETENTION|ATTACHMENT_RETENTION)_DAYS$/, '$1');
  return (QUOTA_CODES as readonly string[]).includes(code) ? (code as QuotaCode) : null;
}

export const AUDIT_STATUSES = ['success', 'pending', 'failed', 'skipped', 'booked', 'processing'] as const;
export type AuditStatus = (typeof AUDIT_STATUSES)[number];
export type Tone = 'success' | 'pending' | 'danger' | 'muted' | 'booked';

const TONES: Record<AuditStatus, Tone> = { success: 'success', pending: 'pending', failed: 'danger', skipped: 'muted', booked: 'booked', processing: 'pending' };
// A backend that answers with the shown Chinese text instead of the status word gets the same tone.
const TONES_BY_TEXT: Record<string, AuditStatus> = { 已扣款: 'success', 待扣款: 'pending', 扣款失敗: 'failed', 福利抵扣: 'skipped', 已掛帳: 'booked', 扣款中: 'processing' };

/** A known status (its text comes from the catalogue), else the raw text with a muted tone; none is null. */
export function auditStatusOf(raw: string | null | undefined): { status: AuditStatus | null; text: string; tone: Tone } | null {
  const value = (raw ?? '').trim();
  if (!value) return null;
  const lower = value.toLowerCase();
  const status = (AUDIT_STATUSES as readonly string[]).includes(lower) ? (lower as AuditStatus) : (TONES_BY_TEXT[value] ?? null);
  return { status, text: value, tone: status ? TONES[status] : 'muted' };
}

const timeOf = (record: AuditRecord): number => {
  const raw = record.occurredAt ?? record.createTime;
  const value = typeof raw === 'number' ? raw : typeof raw === 'string' && raw.trim() ? (/^\d+$/.test(raw.trim()) ? Number(raw) : Date.parse(raw)) : NaN;
  return Number.isFinite(value) ? value : NaN;
};

export function sortedAudits(records: readonly AuditRecord[]): AuditRecord[] {
  const key = (r: AuditRecord) => (Number.isNaN(timeOf(r)) ? -Infinity : timeOf(r));
  return [...records].sort((a, b) => key(b) - key(a));
}

const two = (n: number) => String(n).padStart(2, '0');

/** Local year/month/day hours:minutes, or null for no time. */
export function auditTimeText(record: AuditRecord): string | null {
  const at = timeOf(record);
  if (Number.isNaN(at)) return null;
  const d = new Date(at);
  return `${d.getFullYear()}/${two(d.getMonth() + 1)}/${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

export function auditPageCount(totalCount: number): number {
  return Math.max(1, Math.ceil(Math.max(0, totalCount) / AUDIT_PAGE_SIZE));
}

export interface AuditPaging {
  pageIndex: number;
  totalCount: number;
  hasNextPage: boolean;
  loading: boolean;
}

/** Whether asking for page `target` does anything: not while loading, not the current page, not out of range. */
export function canOpenAuditPage(paging: AuditPaging, target: number): boolean {
  return !paging.loading && target !== paging.pageIndex && target >= 0 && target < auditPageCount(paging.totalCount);
}

/** The "next" button: only when the backend says there is a next page and it lies within the range. */
export function showsNext(paging: AuditPaging): boolean {
  return paging.hasNextPage && paging.pageIndex + 1 < auditPageCount(paging.totalCount);
}

export interface AuditSummary {
  count: number;
  pointChange: number;
  latest: string | null;
}

export function auditSummaryOf(records: readonly AuditRecord[]): AuditSummary {
  const newest = sortedAudits(records).find((r) => !Number.isNaN(timeOf(r)));
  return {
    count: records.length,
    pointChange: records.reduce((sum, r) => sum + (typeof r.pointChangeAmount === 'number' ? r.pointChangeAmount : 0), 0),
    latest: newest ? auditTimeText(newest) : null,
  };
}

export const auditDescriptionOf = (record: AuditRecord): string | null => record.remark?.trim() || record.subtitle?.trim() || null;
