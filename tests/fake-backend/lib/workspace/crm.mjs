// Customers of a service number: contact lists, favourites (per agent), labels and their bindings, VIP.
import { envelopes } from './envelopes.mjs';
import { contactInfo } from './project.mjs';
import { pushLater } from './push.mjs';
import { cursorPage, failed, indexPage, live, newId, nextMark, ok } from './store.mjs';
import { must, refuse, withViewer } from './viewer.mjs';

// The service's limits on labels: per service number, and customers per label. Names clash ignoring case and blanks.
const LABELS_PER_SERVICE_NUMBER = 50;
const CUSTOMERS_PER_LABEL = 100;
const sameLabelName = (a, b) => String(a).trim().toLowerCase() === String(b).trim().toLowerCase();

const DAY_MS = 86_400_000;

const contactsOf = (tenant, serviceNumberId) => Object.values(tenant.contacts).filter((c) => live(c) && (!serviceNumberId || c.serviceNumberId === serviceNumberId));
const withContact = (tenant) => (item) => ({ ...item, contactInfo: contactInfo(tenant.contacts[item.objectId ?? item.contactId]) });
const vipLabelId = (serviceNumberId) => `label-vip-${serviceNumberId}`;

function byIndex(order) {
  return withViewer((viewer, request) => {
    const list = order(viewer, request);
    return ok(indexPage(viewer.ws, list, { pageIndex: request.pageIndex, pageSize: request.pageSize }));
  });
}

function byCursor(select, decorate = (tenant) => (item) => item, defaultPageSize = 100) {
  return withViewer((viewer, request) => {
    const page = cursorPage(viewer.ws, select(viewer, request), { refreshTime: request.refreshTime, pageSize: request.pageSize, defaultPageSize });
    return ok({ ...page, items: page.items.map(decorate(viewer.tenant)) });
  });
}

const favoritesOf = (viewer, serviceNumberId) =>
  Object.values(viewer.tenant.favorites).filter((f) => f.accountId === viewer.accountId && (!serviceNumberId || f.serviceNumberId === serviceNumberId));

function contactDetail(viewer, contact) {
  const favorite = favoritesOf(viewer).find((f) => live(f) && f.objectId === contact.id);
  const labels = Object.values(viewer.tenant.labelObjects)
    .filter((b) => live(b) && b.objectId === contact.id)
    .map((b) => viewer.tenant.labels[b.labelId])
    .filter(live)
    .map((l) => ({ id: l.id, name: l.name }));
  return {
    ...contact, favoriteItem: favorite ? { id: favorite.id } : null, labels, serviceRoomItem: contact.roomId ? { id: contact.roomId } : null,
    scopes: [{ id: `scope-${contact.id}`, accountId: contact.accountId, channel: contact.channel, code: contact.channel, createTime: contact.createTime, customerId: contact.id, name: contact.name, roomId: contact.roomId, scopeId: contact.openId, serviceNumberId: contact.serviceNumberId, status: 'Enable', tenantId: contact.tenantId, updateTime: contact.updateTime, avatarId: contact.avatarId }],
    isKovaCompany: false, isBindKova: false, isCollectInfo: false, isJoinKova: false,
  };
}

/** Sets or clears a binding of a contact to a label; the VIP label's bindings are the VIP marks. */
export function bind(viewer, store, { labelId, objectId, serviceNumberId }, on) {
  const existing = Object.values(store).find((b) => b.labelId === labelId && b.objectId === objectId);
  const mark = nextMark(viewer.ws);
  if (existing) {
    Object.assign(existing, { status: on ? 'Enable' : 'Delete', updateTime: mark });
    return existing;
  }
  if (!on) return null;
  const id = newId(viewer.ws, 'binding');
  store[id] = { id, labelId, objectId, entityId: objectId, serviceNumberId, status: 'Enable', createTime: mark, updateTime: mark };
  return store[id];
}

export const crmHandlers = {
  ServiceNumberContactList: byIndex((viewer, request) => contactsOf(viewer.tenant, request.serviceNumberId).sort((a, b) => a.createTime - b.createTime || (a.id < b.id ? -1 : 1))),
  ServiceNumberContactTotalCount: withViewer((viewer, request) => ok({ totalCount: contactsOf(viewer.tenant, request.serviceNumberId).length })),
  ServiceNumberContact24HList: byIndex((viewer, request) => {
    const since = Date.now() - DAY_MS;
    const list = contactsOf(viewer.tenant, request.serviceNumberId).filter((c) => c.createTime >= since).sort((a, b) => b.createTime - a.createTime);
    return request.direction === 'asc' ? list.reverse() : list;
  }),
  ServiceNumberContactInteractionList: byIndex((viewer, request) => {
    const since = Date.now() - (Number(request.days) || 7) * DAY_MS;
    const list = contactsOf(viewer.tenant, request.serviceNumberId).filter((c) => (c.lastInteractionTime ?? 0) >= since).sort((a, b) => b.lastInteractionTime - a.lastInteractionTime);
    return request.direction === 'asc' ? list.reverse() : list;
  }),
  TenantContactDetail: withViewer((viewer, request) => {
    const contact = viewer.tenant.contacts[request.id];
    return ok(contact && live(contact) ? contactDetail(viewer, contact) : null);
  }),
  FavoriteList: byCursor((viewer, request) => favoritesOf(viewer, request.serviceNumberId), withContact),
  LabelList: byCursor((viewer, request) => Object.values(viewer.tenant.labels).filter((l) => !l.hidden && (!request.serviceNumberId || l.serviceNumberId === request.serviceNumberId)), undefined, 200),
  LabelObjectList: byCursor((viewer, request) => Object.values(viewer.tenant.labelObjects).filter((b) => !request.serviceNumberId || b.serviceNumberId === request.serviceNumberId), withContact),
  VipLabelObjectList: withViewer((viewer, request) => {
    const page = cursorPage(viewer.ws, Object.values(viewer.tenant.vips).filter((v) => !request.serviceNumberId || v.serviceNumberId === request.serviceNumberId), { refreshTime: request.refreshTime, pageSize: request.pageSize });
    return ok({ ...page, pageIndex: 0, items: page.items.map(withContact(viewer.tenant)) });
  }),
  LineGroupContactList: byCursor(
    (viewer, request) => Object.values(viewer.tenant.lineGroupContacts).filter((r) => r.lineGroupId === request.lineGroupId && (!request.serviceNumberId || r.serviceNumberId === request.serviceNumberId)),
    (tenant) => (item) => ({ ...item, contactInfo: { ...contactInfo(tenant.contacts[item.contactId]), rawName: tenant.contacts[item.contactId]?.name ?? null, sourceContactId: item.contactId } }),
  ),
  /** A contact already among the agent's favourites is refused with FAVORITE_EXIST, as the service does. */
  AddFavorite: withViewer((viewer, request, _v, ctx) => {
    const contact = must(viewer.tenant.contacts[request.objectId], '客戶', 'CONTACT_NOT_FOUND');
    const existing = favoritesOf(viewer).find((f) => f.objectId === contact.id);
    if (existing && live(existing)) return failed('已收藏', 'FAVORITE_EXIST');
    const mark = nextMark(viewer.ws);
    const favorite = existing ?? { id: newId(viewer.ws, 'favorite'), accountId: viewer.accountId, objectId: contact.id, serviceNumberId: contact.serviceNumberId, tenantId: viewer.tenantId, type: 'Contact', channel: contact.channel, createTime: mark };
    Object.assign(favorite, { status: 'Enable', updateTime: mark });
    viewer.tenant.favorites[favorite.id] = favorite;
    pushLater(ctx.state, [viewer.accountId], envelopes.favorite({ tenantId: viewer.tenantId, event: 'Add', objectId: contact.id, ownerId: viewer.accountId, serviceNumberId: favorite.serviceNumberId, createTime: mark }));
    return ok(favorite);
  }),
  RemoveFavorite: withViewer((viewer, _request, variables, ctx) => {
    const favorite = viewer.tenant.favorites[variables.id];
    if (!favorite || favorite.accountId !== viewer.accountId || !live(favorite)) refuse('收藏不存在', 'FAVORITE_NOT_FOUND');
    Object.assign(favorite, { status: 'Delete', updateTime: nextMark(viewer.ws) });
    pushLater(ctx.state, [viewer.accountId], envelopes.favorite({ tenantId: viewer.tenantId, event: 'Remove', objectId: favorite.objectId, ownerId: viewer.accountId, serviceNumberId: favorite.serviceNumberId }));
    return ok(true);
  }),
  VipBindLabelObject: withViewer((viewer, request, _v, ctx) => {
    const contact = must(viewer.tenant.contacts[request.objectId], '客戶', 'CONTACT_NOT_FOUND');
    const serviceNumberId = request.serviceNumberId ?? contact.serviceNumberId;
    const vip = bind(viewer, viewer.tenant.vips, { labelId: vipLabelId(serviceNumberId), objectId: contact.id, serviceNumberId }, true);
    pushLater(ctx.state, [viewer.accountId], envelopes.labelObject({ tenantId: viewer.tenantId, event: 'VIPBind', labelObject: vip }));
    return ok(vip);
  }),
  VipUnbindLabelObject: withViewer((viewer, request, _v, ctx) => {
    const serviceNumberId = request.serviceNumberId ?? viewer.tenant.contacts[request.objectId]?.serviceNumberId;
    const vip = bind(viewer, viewer.tenant.vips, { labelId: vipLabelId(serviceNumberId), objectId: request.objectId, serviceNumberId }, false);
    if (!vip) refuse('不是 VIP', 'VIP_NOT_FOUND');
    pushLater(ctx.state, [viewer.accountId], envelopes.labelObject({ tenantId: viewer.tenantId, event: 'VIPUnBind', labelObject: vip }));
    return ok({ id: vip.id });
  }),
  CreateLabel: withViewer((viewer, request) => {
    const name = typeof request.name === 'string' ? request.name.trim() : '';
    if (!name) refuse('標籤名稱不可為空', 'LABEL_NAME_REQUIRED');
    const others = Object.values(viewer.tenant.labels).filter((l) => live(l) && !l.hidden && l.serviceNumberId === request.serviceNumberId);
    if (others.some((l) => sameLabelName(l.name, name))) refuse('標籤名稱已存在', 'LABEL_EXIST');
    if (others.length >= LABELS_PER_SERVICE_NUMBER) refuse(`標籤數量已達上限 ${LABELS_PER_SERVICE_NUMBER} 個`, 'LABEL_LIMIT');
    const mark = nextMark(viewer.ws);
    const id = newId(viewer.ws, 'label');
    viewer.tenant.labels[id] = {
      id, name, description: request.description ?? '', color: request.color ?? '', status: 'Enable', sourceType: 'Custom', type: 'Normal', tenantId: viewer.tenantId,
      serviceNumberId: request.serviceNumberId, createTime: mark, updateTime: mark,
    };
    return ok(viewer.tenant.labels[id]);
  }),
  UpdateLabel: withViewer((viewer, request) => {
    const label = viewer.tenant.labels[request.labelId];
    if (!label || !live(label) || label.hidden) refuse('標籤不存在', 'LABEL_NOT_FOUND');
    if (request.name !== undefined) {
      if (!String(request.name).trim()) refuse('標籤名稱不可為空', 'LABEL_NAME_REQUIRED');
      const clash = Object.values(viewer.tenant.labels).some((l) => l.id !== label.id && live(l) && !l.hidden && l.serviceNumberId === label.serviceNumberId && sameLabelName(l.name, request.name));
      if (clash) refuse('標籤名稱已存在', 'LABEL_EXIST');
    }
    for (const key of ['name', 'description', 'color']) if (request[key] !== undefined) label[key] = key === 'name' ? String(request.name).trim() : request[key];
    label.updateTime = nextMark(viewer.ws);
    return ok(true);
  }),
  DeleteLabel: withViewer((viewer, request) => {
    const label = viewer.tenant.labels[request.labelId];
    if (!label || !live(label) || label.hidden) refuse('標籤不存在', 'LABEL_NOT_FOUND');
    Object.assign(label, { status: 'Delete', updateTime: nextMark(viewer.ws) });
    for (const b of Object.values(viewer.tenant.labelObjects)) if (b.labelId === label.id && live(b)) Object.assign(b, { status: 'Delete', updateTime: nextMark(viewer.ws) });
    return ok(true);
  }),
  AddObjectToLabel: withViewer((viewer, request) => {
    const label = viewer.tenant.labels[request.labelId];
    if (!label || !live(label) || label.hidden) refuse('標籤不存在', 'LABEL_NOT_FOUND');
    const bound = new Set(Object.values(viewer.tenant.labelObjects).filter((b) => b.labelId === label.id && live(b)).map((b) => b.objectId));
    for (const objectId of request.objectIds ?? []) bound.add(objectId);
    if (bound.size > CUSTOMERS_PER_LABEL) refuse(`每個標籤最多 ${CUSTOMERS_PER_LABEL} 位客戶`, 'LABEL_OBJECT_LIMIT');
    for (const objectId of request.objectIds ?? []) {
      must(viewer.tenant.contacts[objectId], '客戶', 'CONTACT_NOT_FOUND');
      bind(viewer, viewer.tenant.labelObjects, { labelId: label.id, objectId, serviceNumberId: label.serviceNumberId }, true);
    }
    return ok(true);
  }),
  RemoveObjectFromLabel: withViewer((viewer, request) => {
    for (const objectId of request.objectIds ?? []) bind(viewer, viewer.tenant.labelObjects, { labelId: request.labelId, objectId }, false);
    return ok(true);
  }),
  UpdateTenantContact: withViewer((viewer, request) => {
    const contact = must(viewer.tenant.contacts[request.id], '客戶', 'CONTACT_NOT_FOUND');
    if (request.alias !== undefined) contact.alias = request.alias;
    if (request.description !== undefined) contact.description = request.description;
    contact.updateTime = nextMark(viewer.ws);
    if (contact.roomId && viewer.tenant.rooms[contact.roomId]) viewer.tenant.rooms[contact.roomId].updateTime = nextMark(viewer.ws);
    return ok(true);
  }),
};
