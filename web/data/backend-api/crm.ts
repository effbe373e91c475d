// Customers of a service number: contacts, favourites, labels and their bindings, VIP, recent and active lists.
import { callSiteOperations, crmOperations, type OperationRecord } from '../../transport/operations';
import {
  getCurrentServiceNumberId,
  mapContactDetail,
  mapContactToClient,
  mapContactToCustomer,
  mapCrmLabel,
  mapFavoriteRelation,
  mapLabelBinding,
  mapLineGroupContact,
  mapRecentContact,
  mapRecentInteraction,
  mapVipContact,
  type ContactDetail,
  type CrmClient,
  type CrmCustomer,
  type CrmLabel,
  type FavoriteRelation,
  type LabelBinding,
  type LineGroupContact,
  type RecentContact,
  type RecentInteraction,
  type VipContact,
} from '../records';
import { isObj, text, trimmed, type Obj } from '@/utilities/values';
import { accepted, callOperation, dataObject, finiteNumber, itemsOf, MAX_PAGE_REQUESTS, nonNegative, requireSuccess } from './envelope';

const ENABLED = 'Enable';
/** The largest page the backend serves: a team of thousands of customers comes in a few requests. */
const CONTACT_PAGE_SIZE = 1000;
const LABEL_PAGE_SIZE = 200;

const serviceNumberOr = (given?: string | null): string => text(given)?.trim() ?? getCurrentServiceNumberId();

interface CrmPage {
  items: unknown[];
  refreshTime?: number;
  hasNextPage: boolean;
  data: Obj;
}

async function fetchPage(operation: OperationRecord, request: Obj, failure: string): Promise<CrmPage> {
  const envelope = await callOperation(operation, { request });
  requireSuccess(envelope, failure);
  const data = dataObject(envelope);
  return { items: itemsOf(data), refreshTime: finiteNumber(data.refreshTime), hasNextPage: data.hasNextPage === true, data };
}

interface PagedFetch {
  operation: OperationRecord;
  request: Obj;
  failure: string;
  /** `pageIndex` advances the index; `refreshTime` sends the raised cursor. */
  advance: 'pageIndex' | 'refreshTime';
  /**
   * A whole list (a snapshot): past the request cap the loop goes on while every page brings items not seen
   * before, up to the pages the backend's total count needs, so a large team's list still comes back whole.
   */
  wholeList?: boolean;
}

/** Whether an item's id is new to `seen` (noting it); an item without an id always counts as new. */
function isUnseen(seen: Set<string>, item: unknown): boolean {
  const key = isObj(item) ? text(item.id) : undefined;
  if (key === undefined) return true;
  if (seen.has(key)) return false;
  seen.add(key);
  return true;
}

/** How many requests a whole list may take: the cap, or the pages its total count needs and one more. */
function requestLimit(wholeList: boolean, totalCount: unknown, pageLength: number): number {
  const total = finiteNumber(totalCount);
  if (!wholeList || total === undefined || pageLength <= 0) return MAX_PAGE_REQUESTS;
  return Math.max(MAX_PAGE_REQUESTS, Math.ceil(total / pageLength) + 1);
}

/**
 * Collects every page. The cursor only rises; the loop ends when the backend says there is no more, when a page
 * brings nothing new (no items, a cursor that did not move, or for a whole list only ids seen already) or after
 * the request cap (for a whole list, the pages its total count needs).
 */
async function fetchAllPages({ operation, request, failure, advance, wholeList = false }: PagedFetch): Promise<{ items: unknown[]; refreshTime: number; complete: boolean }> {
  let cursor = Math.max(0, finiteNumber(request.refreshTime) ?? 0);
  let pageIndex = finiteNumber(request.pageIndex) ?? 0;
  const items: unknown[] = [];
  const seen = new Set<string>();
  let limit = MAX_PAGE_REQUESTS;
  // Complete only when the backend said there is no more: a capped or stalled fetch may miss rows.
  let complete = false;
  for (let requests = 0; requests < limit; requests++) {
    const ask = { ...request, ...(advance === 'pageIndex' ? { pageIndex } : { refreshTime: cursor }) };
    const page = await fetchPage(operation, ask, failure);
    if (requests === 0) limit = requestLimit(wholeList, page.data.totalCount, page.items.length);
    const fresh = wholeList ? page.items.filter((item) => isUnseen(seen, item)) : page.items;
    items.push(...fresh);
    const before = cursor;
    if (page.refreshTime !== undefined && page.refreshTime > cursor) cursor = page.refreshTime;
    if (!page.hasNextPage || page.items.length === 0) {
      complete = true;
      break;
    }
    if (advance === 'refreshTime' && cursor === before) break;
    // A page of nothing new would only come again: the list does not advance.
    if (wholeList && fresh.length === 0) break;
    pageIndex += 1;
  }
  return { items, refreshTime: cursor, complete };
}

const enabled = (item: unknown): boolean => isObj(item) && item.status === ENABLED;

export interface ContactsResult {
  clients: CrmClient[];
  customers: CrmCustomer[];
  refreshTime: number;
  /** The backend said there is no more; a snapshot that is not complete must not delete what it did not see. */
  complete: boolean;
}

export async function listContactsWithRefresh(options: { serviceNumberId?: string; pageIndex?: number; refreshTime?: number } = {}): Promise<ContactsResult> {
  const serviceNumberId = serviceNumberOr(options.serviceNumberId);
  const start = Math.max(0, finiteNumber(options.refreshTime) ?? 0);
  if (!serviceNumberId) return { clients: [], customers: [], refreshTime: start, complete: false };
  const { items, refreshTime, complete } = await fetchAllPages({
    operation: crmOperations.serviceNumberContactList,
    request: { serviceNumberId, pageIndex: options.pageIndex ?? 0, pageSize: CONTACT_PAGE_SIZE, refreshTime: start },
    failure: 'ServiceNumberContactList failed',
    advance: 'pageIndex',
    wholeList: true,
  });
  const contacts = items.filter(isObj);
  return {
    clients: contacts.map((c) => mapContactToClient(c, serviceNumberId)),
    customers: contacts.map((c) => mapContactToCustomer(c, serviceNumberId)),
    refreshTime,
    complete,
  };
}

export async function listClientTotalCount(serviceNumberId?: string): Promise<number> {
  const sn = serviceNumberOr(serviceNumberId);
  if (!sn) return 0;
  const envelope = await callOperation(crmOperations.serviceNumberContactTotalCount, { request: { serviceNumberId: sn } });
  requireSuccess(envelope, 'ServiceNumberContactTotalCount failed');
  return nonNegative(dataObject(envelope).totalCount);
}

const fullFavorite = (f: FavoriteRelation) => !!(f.favoriteId && f.userId && f.clientId);

async function allFavoriteItems(serviceNumberId: string): Promise<unknown[]> {
  const { items } = await fetchAllPages({
    operation: crmOperations.favoriteList,
    request: { serviceNumberId, type: 'Contact', refreshTime: 0 },
    failure: 'FavoriteList failed',
    advance: 'refreshTime',
  });
  return items;
}

export async function listFavoriteContacts(serviceNumberId?: string): Promise<FavoriteRelation[]> {
  const sn = serviceNumberOr(serviceNumberId);
  if (!sn) return [];
  return (await allFavoriteItems(sn)).filter(enabled).map(mapFavoriteRelation).filter(fullFavorite);
}

export interface RefreshedItems<T> {
  items: T[];
  refreshTime: number;
  complete: boolean;
}

/** `includeDeleted`: keep every status, as the synchronisation needs to see deletions. */
export interface LabelFetchOptions {
  serviceNumberId?: string;
  refreshTime?: number;
  includeDeleted?: boolean;
}

const keptBy = (options: LabelFetchOptions) => (item: unknown): boolean => (options.includeDeleted ? isObj(item) : enabled(item));

export async function listAvailableLabelsWithRefresh(options: LabelFetchOptions = {}): Promise<RefreshedItems<CrmLabel>> {
  const serviceNumberId = serviceNumberOr(options.serviceNumberId);
  const start = Math.max(0, finiteNumber(options.refreshTime) ?? 0);
  if (!serviceNumberId) return { items: [], refreshTime: start, complete: false };
  const { items, refreshTime, complete } = await fetchAllPages({
    operation: crmOperations.labelList,
    request: { serviceNumberId, type: 'ServiceNumber', pageSize: LABEL_PAGE_SIZE, refreshTime: start },
    failure: 'LabelList failed',
    advance: 'refreshTime',
  });
  return { items: items.filter(keptBy(options)).map(mapCrmLabel).filter((l) => l.id && l.name), refreshTime, complete };
}

export async function listLabelBindingsWithRefresh(options: LabelFetchOptions = {}): Promise<RefreshedItems<LabelBinding>> {
  const serviceNumberId = serviceNumberOr(options.serviceNumberId);
  const start = Math.max(0, finiteNumber(options.refreshTime) ?? 0);
  if (!serviceNumberId) return { items: [], refreshTime: start, complete: false };
  const { items, refreshTime, complete } = await fetchAllPages({
    operation: crmOperations.labelObjectList,
    request: { serviceNumberId, refreshTime: start },
    failure: 'LabelObjectList failed',
    advance: 'refreshTime',
  });
  return { items: items.filter(keptBy(options)).map(mapLabelBinding).filter((b) => b.id && b.labelId && b.objectId), refreshTime, complete };
}

export async function listVipContacts(options: { serviceNumberId?: string; refreshTime?: number } = {}): Promise<VipContact[]> {
  const serviceNumberId = serviceNumberOr(options.serviceNumberId);
  if (!serviceNumberId) return [];
  const { items } = await fetchAllPages({
    operation: crmOperations.vipLabelObjectList,
    request: { serviceNumberId, refreshTime: Math.max(0, finiteNumber(options.refreshTime) ?? 0) },
    failure: 'VipLabelObjectList failed',
    advance: 'refreshTime',
  });
  return items.filter(enabled).map(mapVipContact);
}

export async function listRecentContacts(serviceNumberId?: string): Promise<RecentContact[]> {
  const sn = serviceNumberOr(serviceNumberId);
  if (!sn) return [];
  const { items } = await fetchAllPages({
    operation: crmOperations.serviceNumberContact24HList,
    request: { serviceNumberId: sn, pageIndex: 0, pageSize: CONTACT_PAGE_SIZE, direction: 'desc' },
    failure: 'ServiceNumberContact24HList failed',
    advance: 'pageIndex',
  });
  return items.filter(enabled).map((i) => mapRecentContact(i, sn));
}

export async function listActiveContacts(serviceNumberId?: string): Promise<RecentInteraction[]> {
  const sn = serviceNumberOr(serviceNumberId);
  if (!sn) return [];
  const { items } = await fetchAllPages({
    operation: crmOperations.serviceNumberContactInteractionList,
    request: { serviceNumberId: sn, days: 7, pageIndex: 0, pageSize: CONTACT_PAGE_SIZE, direction: 'desc' },
    failure: 'ServiceNumberContactInteractionList failed',
    advance: 'pageIndex',
  });
  return items.filter(enabled).map((i) => mapRecentInteraction(i, sn));
}

/** One page as the synchronisation stores it: every status, the cursor and the counts. */
export interface CountedPage<T> {
  items: T[];
  refreshTime: number;
  hasNextPage: boolean;
  count: number;
  totalCount: number;
}

export type FavoritePage = CountedPage<FavoriteRelation>;
export type LineGroupContactsPage = CountedPage<LineGroupContact>;

const emptyCountedPage = <T>(refreshTime: number): CountedPage<T> => ({ items: [], refreshTime, hasNextPage: false, count: 0, totalCount: 0 });

function countedPage<T>(page: CrmPage, map: (item: unknown) => T, refreshTime: number): CountedPage<T> {
  return {
    items: page.items.map(map),
    refreshTime: page.refreshTime ?? refreshTime,
    hasNextPage: page.hasNextPage,
    count: nonNegative(page.data.count, page.items.length),
    totalCount: nonNegative(page.data.totalCount, page.items.length),
  };
}

/** One page of favourites in every status, for the synchronisation. */
export async function listFavoriteContactsPage(options: { serviceNumberId?: string; refreshTime?: number } = {}): Promise<FavoritePage> {
  const serviceNumberId = serviceNumberOr(options.serviceNumberId);
  const refreshTime = Math.max(0, finiteNumber(options.refreshTime) ?? 0);
  if (!serviceNumberId) return emptyCountedPage(refreshTime);
  const page = await fetchPage(crmOperations.favoriteList, { serviceNumberId, type: 'Contact', refreshTime }, 'FavoriteList failed');
  return countedPage(page, mapFavoriteRelation, refreshTime);
}

export interface VipPage {
  items: VipContact[];
  refreshTime: number;
  hasNextPage: boolean;
  pageIndex: number;
}

/** One page of VIP bindings in every status, for the synchronisation. */
export async function listVipContactsPage(options: { serviceNumberId?: string; refreshTime?: number } = {}): Promise<VipPage> {
  const serviceNumberId = serviceNumberOr(options.serviceNumberId);
  const refreshTime = Math.max(0, finiteNumber(options.refreshTime) ?? 0);
  if (!serviceNumberId) return { items: [], refreshTime, hasNextPage: false, pageIndex: 0 };
  const page = await fetchPage(crmOperations.vipLabelObjectList, { serviceNumberId, refreshTime }, 'VipLabelObjectList failed');
  return { items: page.items.map(mapVipContact), refreshTime: page.refreshTime ?? refreshTime, hasNextPage: page.hasNextPage, pageIndex: nonNegative(page.data.pageIndex) };
}

export async function getTenantContactDetail(id: string, serviceNumberId?: string): Promise<ContactDetail | null> {
  const contactId = text(id)?.trim();
  const sn = serviceNumberOr(serviceNumberId);
  if (!contactId || !sn) return null;
  const envelope = await callOperation(crmOperations.tenantContactDetail, { request: { id: contactId, serviceNumberId: sn }, serviceNumberId: sn });
  requireSuccess(envelope, 'TenantContactDetail failed');
  return isObj(envelope.data) && text(envelope.data.id) ? mapContactDetail(envelope.data) : null;
}

export const getCustomerDetailById = getTenantContactDetail;

export async function listLineGroupContactsWithRefresh(options: { serviceNumberId?: string; lineGroupId?: string; refreshTime?: number }): Promise<LineGroupContactsPage> {
  const serviceNumberId = serviceNumberOr(options.serviceNumberId);
  const lineGroupId = text(options.lineGroupId)?.trim();
  const refreshTime = Math.max(0, finiteNumber(options.refreshTime) ?? 0);
  if (!serviceNumberId || !lineGroupId) return emptyCountedPage(refreshTime);
  const page = await fetchPage(callSiteOperations.lineGroupContactList, { serviceNumberId, lineGroupId, refreshTime }, '獲取群組外部客戶列表失敗');
  return countedPage(page, mapLineGroupContact, refreshTime);
}

export async function addFavoriteContact(contactId: string, serviceNumberId?: string): Promise<FavoriteRelation | null> {
  const sn = serviceNumberOr(serviceNumberId);
  if (!text(contactId) || !sn) return null;
  const envelope = await callOperation(callSiteOperations.addFavorite, { request: { objectId: contactId, type: 'Contact' } });
  if ((envelope.data === null || envelope.data === undefined) && envelope.code === 'FAVORITE_EXIST') {
    // Already a favourite (another device, or a retry): answer the one the backend holds.
    const existing = (await allFavoriteItems(sn)).filter(enabled).map(mapFavoriteRelation).find((f) => f.clientId === contactId);
    return existing && fullFavorite(existing) ? existing : null;
  }
  requireSuccess(envelope, 'AddFavorite failed');
  const favorite = isObj(envelope.data) ? mapFavoriteRelation(envelope.data) : null;
  return favorite && favorite.favoriteId ? favorite : null;
}

function matchesClient(item: unknown, keys: Set<string>): boolean {
  if (!isObj(item)) return false;
  const contact = isObj(item.contactInfo) ? item.contactInfo : {};
  return [item.id, item.objectId, contact.id, contact.roomId, contact.accountId].some((v) => typeof v === 'string' && keys.has(v));
}

export async function removeFavoriteContact(clientId: string, options: { favoriteId?: string; roomId?: string; serviceNumberId?: string } = {}): Promise<boolean> {
  console.groupCollapsed?.('[CRM][FavoriteRemove][BFF] resolve removeFavoriteId');
  try {
    let favoriteId = trimmed(options.favoriteId);
    console.info('given favourite id', favoriteId ?? null);
    if (!favoriteId) {
      const sn = serviceNumberOr(options.serviceNumberId);
      const keys = new Set([clientId, options.roomId].map((k) => trimmed(k)).filter((k): k is string => !!k));
      const items = sn && keys.size > 0 ? await allFavoriteItems(sn) : [];
      const match = items.find((item) => matchesClient(item, keys));
      favoriteId = isObj(match) ? trimmed(match.id) : undefined;
      console.info('resolved from favourites', { serviceNumberId: sn, scanned: items.length, favoriteId: favoriteId ?? null });
    }
    if (!favoriteId) return false;
    const envelope = await callOperation(callSiteOperations.removeFavorite, { removeFavoriteId: favoriteId });
    return envelope.success === true;
  } finally {
    console.groupEnd?.();
  }
}

export async function bindVipContact(contactId: string, serviceNumberId?: string): Promise<VipContact | null> {
  const sn = serviceNumberOr(serviceNumberId);
  if (!text(contactId) || !sn) return null;
  const envelope = await callOperation(callSiteOperations.vipBindLabelObject, { request: { objectId: contactId, serviceNumberId: sn } });
  requireSuccess(envelope, 'VipBindLabelObject failed');
  return isObj(envelope.data) && text(envelope.data.id) ? mapVipContact(envelope.data) : null;
}

export async function unbindVipContact(contactId: string, serviceNumberId?: string): Promise<boolean> {
  const sn = serviceNumberOr(serviceNumberId);
  if (!text(contactId) || !sn) return false;
  const envelope = await callOperation(callSiteOperations.vipUnbindLabelObject, { request: { objectId: contactId, serviceNumberId: sn } });
  return envelope.success === true;
}

export async function createLabel(input: { name: string; description?: string; color?: string; serviceNumberId?: string }): Promise<CrmLabel | null> {
  const name = trimmed(input.name);
  const serviceNumberId = serviceNumberOr(input.serviceNumberId);
  if (!name || !serviceNumberId) return null;
  const request: Obj = { name, serviceNumberId };
  if (input.description !== undefined) request.description = input.description;
  if (input.color !== undefined) request.color = input.color;
  const envelope = await callOperation(callSiteOperations.createLabel, { request });
  requireSuccess(envelope, 'CreateLabel failed');
  return isObj(envelope.data) && text(envelope.data.id) ? mapCrmLabel(envelope.data) : null;
}

export async function updateLabel(input: { labelId: string; name: string; description?: string; color?: string }): Promise<boolean> {
  const request: Obj = { labelId: input.labelId, name: input.name.trim() };
  if (input.description !== undefined) request.description = input.description;
  if (input.color !== undefined) request.color = input.color;
  return accepted(await callOperation(callSiteOperations.updateLabel, { request }));
}

export async function deleteLabel(labelId: string): Promise<boolean> {
  return accepted(await callOperation(callSiteOperations.deleteLabel, { request: { labelId } }));
}

/** Binds the labels one by one, in order; the first refusal stops the rest. */
export async function addLabelsToCustomer(contactId: string, labelIds: string[]): Promise<boolean> {
  for (const labelId of labelIds) {
    const envelope = await callOperation(callSiteOperations.addObjectToLabel, { request: { labelId, objectIds: [contactId] } });
    if (!accepted(envelope)) return false;
  }
  return true;
}

export async function removeLabelFromCustomer(contactId: string, labelId: string): Promise<boolean> {
  return accepted(await callOperation(callSiteOperations.removeObjectFromLabel, { request: { labelId, objectIds: [contactId] } }));
}

export async function updateTenantContact(input: { id: string; alias?: string; description?: string }): Promise<boolean> {
  const id = trimmed(input.id);
  if (!id) return false;
  const request: Obj = { id };
  if (input.alias !== undefined) request.alias = input.alias;
  if (input.description !== undefined) request.description = input.description;
  return (await callOperation(callSiteOperations.updateTenantContact, { request })).success === true;
}

