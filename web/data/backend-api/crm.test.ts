// @vitest-environment node
// The CRM functions against the development backend.
import { beforeEach, describe, expect, test } from 'vitest';
import {
  addFavoriteContact,
  addLabelsToCustomer,
  bindVipContact,
  createLabel,
  deleteLabel,
  getTenantContactDetail,
  listAvailableLabelsWithRefresh,
  listClientTotalCount,
  listContactsWithRefresh,
  listFavoriteContacts,
  listFavoriteContactsPage,
  listLabelBindingsWithRefresh,
  listLineGroupContactsWithRefresh,
  listRecentContacts,
  listVipContacts,
  listVipContactsPage,
  removeFavoriteContact,
  unbindVipContact,
  updateTenantContact,
  MAX_PAGE_REQUESTS,
} from '.';
import { DEMO_SEAT, MANY_REQUESTS_BOUND_MS, type BackendSession, withBackendSession } from './test-session';

const session = withBackendSession();
let api: BackendSession;
beforeEach(() => {
  api = session();
});

const count = async (operation: string) => (await api.operations(operation)).length;

describe('without a service number nothing is asked', () => {
  test.each([
    ['contacts', () => listContactsWithRefresh(), { clients: [], customers: [], refreshTime: 0, complete: false }],
    ['total', () => listClientTotalCount(), 0],
    ['favourites', () => listFavoriteContacts(), []],
    ['labels', () => listAvailableLabelsWithRefresh({ refreshTime: 7 }), { items: [], refreshTime: 7, complete: false }],
    ['bindings', () => listLabelBindingsWithRefresh(), { items: [], refreshTime: 0, complete: false }],
    ['VIP', () => listVipContacts(), []],
    ['recent', () => listRecentContacts(), []],
    ['favourite page', () => listFavoriteContactsPage(), { items: [], refreshTime: 0, hasNextPage: false, count: 0, totalCount: 0 }],
    ['detail', () => getTenantContactDetail('contact-1'), null],
    ['add favourite', () => addFavoriteContact('contact-1'), null],
    ['bind VIP', () => bindVipContact('contact-1'), null],
    ['create label', () => createLabel({ name: 'x' }), null],
  ])('%s', async (_name, call, empty) => {
    await api.signIn(DEMO_SEAT, '');
    expect(await call()).toEqual(empty);
    expect(await count('')).toBe(0);
  });
});

describe('contacts and their relations', () => {
  test('contacts come as clients and customers of the service number', async () => {
    const { clients, customers, refreshTime } = await listContactsWithRefresh();
    expect(clients.map((c) => c.id).sort()).toEqual(['contact-1', 'contact-2', 'contact-3', 'contact-4']);
    expect(customers.find((c) => c.id === 'contact-2')?.remarkName).toBe('Alice (VIP)');
    expect(refreshTime).toBeGreaterThan(0);
    expect(await listClientTotalCount()).toBe(4);
  });

  test('a favourite added twice is recovered from the list (FAVORITE_EXIST); removing resolves the id by client', async () => {
    const added = await addFavoriteContact('contact-3');
    expect(added).toMatchObject({ clientId: 'contact-3', userId: 'acc-demo-1', status: 'Enable' });
    const again = await addFavoriteContact('contact-3');
    expect(again?.favoriteId).toBe(added?.favoriteId);
    expect((await api.operations('FavoriteList')).length).toBe(1);
    expect((await listFavoriteContacts()).map((f) => f.clientId)).toEqual(['contact-3']);
    expect(await removeFavoriteContact('contact-3')).toBe(true);
    expect((await api.operations('RemoveFavorite')).at(-1)?.variables).toEqual({ removeFavoriteId: added?.favoriteId });
    expect(await listFavoriteContacts()).toEqual([]);
    const page = await listFavoriteContactsPage({ refreshTime: 1 });
    expect(page.items.map((f) => [f.clientId, f.status])).toEqual([['contact-3', 'Delete']]);
  });

  test('removing a favourite that cannot be found sends no RemoveFavorite', async () => {
    expect(await removeFavoriteContact('contact-1', { roomId: 'room-svc-1' })).toBe(false);
    expect(await count('RemoveFavorite')).toBe(0);
  });

  test('labels: created, bound in order until the first refusal, listed with their bindings, deleted', async () => {
    expect(await createLabel({ name: '   ' })).toBeNull();
    const label = await createLabel({ name: ' 回購客 ', color: '#00AA00' });
    expect(label).toMatchObject({ name: '回購客', color: '#00AA00', serviceNumberId: 'sn-demo-1' });
    expect(await addLabelsToCustomer('contact-1', [label!.id, 'label-missing', 'label-1'])).toBe(false);
    expect((await api.operations('AddObjectToLabel')).map((e) => (e.variables as { request: { labelId: string } }).request.labelId)).toEqual([label!.id, 'label-missing']);
    const bindings = await listLabelBindingsWithRefresh();
    expect(bindings.items.map((b) => [b.labelId, b.objectId])).toEqual([[label!.id, 'contact-1']]);
    expect((await getTenantContactDetail('contact-1'))?.labels).toEqual(['回購客']);
    const labels = await listAvailableLabelsWithRefresh();
    expect(labels.items.map((l) => l.name).sort()).toEqual(['VIP', '回購客']);
    expect(await deleteLabel(label!.id)).toBe(true);
    const after = await listAvailableLabelsWithRefresh({ refreshTime: labels.refreshTime });
    expect(after.items).toEqual([]);
    expect((await listLabelBindingsWithRefresh()).items).toEqual([]);
  });

  test('VIP: bound, listed enabled, unbound shows as a tombstone on the next page', async () => {
    expect(await bindVipContact('contact-2')).toMatchObject({ clientId: 'contact-2', status: 'Enable' });
    expect((await listVipContacts()).map((v) => v.clientId)).toEqual(['contact-2']);
    const before = await listVipContactsPage();
    expect(await unbindVipContact('contact-2')).toBe(true);
    expect(await listVipContacts()).toEqual([]);
    const next = await listVipContactsPage({ refreshTime: before.refreshTime });
    expect(next.items.map((v) => v.status)).toEqual(['Delete']);
  });

  test('contact detail and its edit', async () => {
    expect(await updateTenantContact({ id: '  ' })).toBe(false);
    expect(await updateTenantContact({ id: 'contact-3', alias: '美華（常客）' })).toBe(true);
    expect((await getTenantContactDetail('contact-3'))?.alias).toBe('美華（常客）');
    expect((await api.operations('TenantContactDetail')).at(-1)?.variables).toEqual({ request: { id: 'contact-3', serviceNumberId: 'sn-demo-1' }, serviceNumberId: 'sn-demo-1' });
  });

  test('LINE-group contacts: one page; without a group nothing is asked', async () => {
    const page = await listLineGroupContactsWithRefresh({ lineGroupId: 'room-line-group-1' });
    expect(page.items.map((c) => [c.contactId, c.name])).toEqual([['contact-1', '王小明']]);
    expect(await listLineGroupContactsWithRefresh({ lineGroupId: ' ' })).toMatchObject({ items: [], hasNextPage: false });
    expect(await count('LineGroupContactList')).toBe(1);
  });

  test('a cursor list that never ends stops at the request cap', async () => {
    await api.backend.control('answer', {
      operationName: 'LabelObjectList',
      answer: { success: true, msg: 'success', data: { items: [], hasNextPage: true, refreshTime: 5 } },
    });
    await listLabelBindingsWithRefresh();
    expect(await count('LabelObjectList')).toBe(1);
    let cursor = 0;
    await api.backend.control('answer', { operationName: 'ServiceNumberContact24HList', answer: { success: true, msg: 'success', data: { items: [{ id: 'c', status: 'Enable' }], hasNextPage: true, refreshTime: ++cursor } } });
    expect(await listRecentContacts()).toHaveLength(MAX_PAGE_REQUESTS);
    expect(await count('ServiceNumberContact24HList')).toBe(MAX_PAGE_REQUESTS);
  }, MANY_REQUESTS_BOUND_MS);
});
