// Entry reasons as the page holds them, and the rules of the list, the form and the entry link.
import type { InboundReason, InboundReasonStatus, InboundReasonType } from '@/data/backend-api/tenant';

export const SOURCE_TYPES: readonly InboundReasonType[] = ['qrcode', 'product', 'activity', 'signature', 'support', 'pricing', 'custom'];
export const SOURCE_STATUSES: readonly InboundReasonStatus[] = ['active', 'inactive', 'expiring', 'expired'];
export const PAGE_SIZE = 6;
export const NAME_LIMIT = 50;
export const QR_SIZES = [256, 512, 1024] as const;
export type QrSize = (typeof QR_SIZES)[number];
export type LoginMode = 'anonymous' | 'mobile';

export const TYPE_COLOURS: Record<InboundReasonType, { icon: string; tile: string }> = {
  qrcode: { icon: '#1890FF', tile: '#E6F7FF' },
  product: { icon: '#52C41A', tile: '#F6FFED' },
  activity: { icon: '#FAAD14', tile: '#FFFBE6' },
  signature: { icon: '#722ED1', tile: '#F9F0FF' },
  support: { icon: '#13C2C2', tile: '#E6FFFB' },
  pricing: { icon: '#FA8C16', tile: '#FFF7E6' },
  custom: { icon: '#EB2F96', tile: '#FFF0F6' },
};

export interface EntrySource {
  id: string;
  name: string;
  description?: string;
  type: InboundReasonType;
  businessId?: string;
  webchatUrl: string;
  validTo?: string;
  status: InboundReasonStatus;
  totalEntries: number;
  /** Transfers to an agent over entries: the conversion rate and the handoff rate alike. */
  conversionRate: number;
  createdAt: unknown;
  updatedAt: unknown;
}

const trimmed = (value: unknown) => (typeof value === 'string' && value.trim() ? value.trim() : undefined);
const pad = (n: number) => String(n).padStart(2, '0');

/** The end date (UTC, year-month-day) of a validity given in seconds or milliseconds; none when not positive. */
export function validToOf(validityPeriod: unknown): string | undefined {
  if (typeof validityPeriod !== 'number' || !Number.isFinite(validityPeriod) || validityPeriod <= 0) return undefined;
  const date = new Date(validityPeriod > 1e12 ? validityPeriod : validityPeriod * 1000);
  return `${date.getUTCFullYear()}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
}

export function entrySourceOf(reason: InboundReason, now = Date.now()): EntrySource {
  const createdAt = reason.createdAt ?? now;
  return {
    id: reason.id,
    name: trimmed(reason.name) ?? reason.id,
    description: trimmed(reason.description),
    type: reason.type,
    businessId: trimmed(reason.businessId),
    webchatUrl: typeof reason.webchatUrl === 'string' ? reason.webchatUrl : '',
    validTo: validToOf(reason.validityPeriod),
    status: reason.status,
    totalEntries: reason.inboundCount,
    conversionRate: reason.inboundCount > 0 ? reason.inboundTransferCount / reason.inboundCount : 0,
    createdAt,
    updatedAt: reason.updatedAt ?? createdAt,
  };
}

export const isEnabled = (source: Pick<EntrySource, 'status'>) => source.status === 'active' || source.status === 'expiring';

export interface EntryFilter {
  search: string;
  type: InboundReasonType | 'all';
  status: InboundReasonStatus | 'all';
}

export function filterSources(sources: readonly EntrySource[], { search, type, status }: EntryFilter): EntrySource[] {
  const needle = search.trim().toLowerCase();
  return sources.filter(
    (s) =>
      (!needle || s.name.toLowerCase().includes(needle) || (s.description ?? '').toLowerCase().includes(needle)) &&
      (type === 'all' || s.type === type) &&
      (status === 'all' || s.status === status),
  );
}

export interface PageSlice<T> {
  page: number;
  pages: number;
  start: number;
  end: number;
  items: T[];
}

/** The page (clamped to the last one, at least 1) of the matches, with the numbers of its summary. */
export function pageOf<T>(matches: readonly T[], page: number): PageSlice<T> {
  const pages = Math.max(1, Math.ceil(matches.length / PAGE_SIZE));
  const shown = Math.min(Math.max(1, page), pages);
  const start = matches.length ? (shown - 1) * PAGE_SIZE + 1 : 0;
  const end = Math.min(shown * PAGE_SIZE, matches.length);
  return { page: shown, pages, start, end, items: matches.slice((shown - 1) * PAGE_SIZE, shown * PAGE_SIZE) };
}

export const percentText = (rate: number) => `${(rate * 100).toFixed(1)}%`;
export const handoffCount = (s: Pick<EntrySource, 'totalEntries' | 'conversionRate'>) => Math.round(s.totalEntries * s.conversionRate);

export function headerStats(sources: readonly EntrySource[]) {
  return {
    enabled: sources.filter(isEnabled).length,
    total: sources.length,
    expiring: sources.filter((s) => s.status === 'expiring').length,
    averageRate: percentText(sources.reduce((sum, s) => sum + s.conversionRate, 0) / Math.max(1, sources.length)),
    entries: sources.reduce((sum, s) => sum + s.totalEntries, 0).toLocaleString('en-US'),
  };
}

export interface EntryDraft {
  id?: string;
  name: string;
  type: InboundReasonType | '';
  businessId: string;
  validTo: string;
  notes: string;
  status: InboundReasonStatus;
  validity: 'permanent' | 'range';
}

export const emptyDraft = (): EntryDraft => ({ name: '', type: '', businessId: '', validTo: '', notes: '', status: 'active', validity: 'permanent' });

export function draftOf(source: EntrySource): EntryDraft {
  return {
    id: source.id, name: source.name, type: source.type, businessId: source.businessId ?? '', validTo: source.validTo ?? '',
    notes: source.description ?? '', status: source.status, validity: source.validTo ? 'range' : 'permanent',
  };
}

export type DraftProblem = 'nameRequired' | 'nameTooLong' | 'typeRequired';

export function draftProblems(draft: EntryDraft): Partial<Record<'name' | 'type', DraftProblem>> {
  const problems: Partial<Record<'name' | 'type', DraftProblem>> = {};
  const name = draft.name.trim();
  if (!name) problems.name = 'nameRequired';
  else if (name.length > NAME_LIMIT) problems.name = 'nameTooLong';
  if (!draft.type) problems.type = 'typeRequired';
  return problems;
}

/** What the save call sends: the end date as epoch milliseconds (UTC midnight), nothing for a permanent source. */
export function saveInputOf(draft: EntryDraft) {
  const end = draft.validity === 'range' && draft.validTo ? Date.parse(`${draft.validTo}T00:00:00Z`) : Number.NaN;
  return {
    id: draft.id,
    name: draft.name.trim(),
    description: draft.notes.trim() || undefined,
    type: draft.type || ('custom' as const),
    businessId: draft.businessId.trim() || undefined,
    status: draft.status,
    validityPeriod: Number.isFinite(end) ? end : undefined,
  };
}

/** The saved answer over the source it replaces; the old web chat address stays when the answer has none. */
export function mergeSaved(old: EntrySource | undefined, saved: EntrySource): EntrySource {
  return old ? { ...old, ...saved, webchatUrl: saved.webchatUrl || old.webchatUrl } : saved;
}

/** New sources go to the top; an edited one keeps its place. */
export function placeSaved(sources: readonly EntrySource[], saved: EntrySource): EntrySource[] {
  return sources.some((s) => s.id === saved.id) ? sources.map((s) => (s.id === saved.id ? saved : s)) : [saved, ...sources];
}

export type ValidityTone = 'grey' | 'orange' | 'red';
export type ValidityLabel = { kind: 'disabled' } | { kind: 'permanent' } | { kind: 'date'; text: string; tone: ValidityTone };

export function validityLabel(source: Pick<EntrySource, 'status' | 'validTo'>, now = Date.now()): ValidityLabel {
  if (source.status === 'inactive') return { kind: 'disabled' };
  if (!source.validTo) return { kind: 'permanent' };
  const end = Date.parse(`${source.validTo}T00:00:00Z`);
  if (!Number.isFinite(end)) return { kind: 'date', text: source.validTo, tone: 'grey' };
  const daysLeft = Math.ceil((end - now) / 86_400_000);
  const tone: ValidityTone = daysLeft < 0 ? 'red' : source.status === 'expiring' || daysLeft <= 3 ? 'orange' : 'grey';
  return { kind: 'date', text: source.validTo, tone };
}

const webAddress = (text: string): URL | null => {
  try {
    const url = new URL(text);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url : null;
  } catch {
    return null;
  }
};

/** The web chat link of a source; an address that is not an absolute web address gives the default page. */
export function buildEntryLink(source: Pick<EntrySource, 'id' | 'webchatUrl'>, serviceNumberId: string, loginMode: LoginMode, defaultUrl: string): string {
  const url = webAddress(source.webchatUrl.trim()) ?? new URL(defaultUrl);
  url.searchParams.set('sourceId', source.id);
  if (serviceNumberId.trim()) url.searchParams.set('id', serviceNumberId.trim());
  url.searchParams.set('action', 'service');
  url.searchParams.set('customData', 'default');
  url.searchParams.set('loginMode', loginMode);
  return url.toString();
}

export const qrFileName = (sourceId: string, size: QrSize, extension: 'png' | 'svg') => `entry-${sourceId}-${size}.${extension}`;

/** Today as the earliest end date a form accepts (UTC, like the stored dates). */
export const todayText = (now = Date.now()) => validToOf(now)!;
