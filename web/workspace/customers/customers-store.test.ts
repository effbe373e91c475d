import { afterEach, describe, expect, it } from 'vitest';
import type { CrmClient } from '@/data/records';
import type { CustomersFacade } from './customers-data';
import { resetClientCategoryCache, setCustomersFacade, useCustomersStore } from './customers-store';

const client = (id: string) => ({ id, name: id, favorites: [], isVIP: false, manuallyMarked: false, joinedAt: new Date(0), lastInteraction: new Date(0) }) as unknown as CrmClient;

function facade(serviceNumberId: () => string, hold?: Promise<void>): CustomersFacade {
  const list = async () => {
    await hold;
    return { items: [client(`${serviceNumberId()}-a`)], totalCount: 1 };
  };
  return {
    listFavoriteClients: list, listVipClients: list, listRecentClients: list, listActiveClients: list,
    getClientTotalCount: async () => 7, getCurrentUserId: async () => 'u1', getServiceNumberId: async () => serviceNumberId(),
    refreshClients: async () => undefined, subscribeClientChanges: () => () => undefined, getCustomerById: async () => null,
    addFavoriteClient: async () => undefined, removeFavoriteClient: async () => undefined, bindVipClient: async () => undefined, unbindVipClient: async () => undefined,
    listTasks: async () => [], resolveChatRoom: async () => null,
  };
}

afterEach(() => {
  setCustomersFacade(null);
  resetClientCategoryCache();
});

describe('selected customer', () => {
  it('a customer deleted while shown leaves the selection and is reported once', async () => {
    let present = true;
    setCustomersFacade({ ...facade(() => 'sn-1'), getCustomerById: async (id) => (present ? ({ id, name: id } as never) : null) });
    await useCustomersStore.getState().select('c1');
    expect(useCustomersStore.getState().record?.id).toBe('c1');
    present = false;
    await useCustomersStore.getState().reloadSelected();
    expect(useCustomersStore.getState()).toMatchObject({ selectedId: null, record: null, gone: 'c1' });
  });
});

describe('category cache', () => {
  it('outlives the page, and a team switch empties it; an answer started before the switch lands nowhere', async () => {
    let sn = 'sn-1';
    let release!: () => void;
    setCustomersFacade(facade(() => sn));
    await useCustomersStore.getState().loadCategories();
    expect(useCustomersStore.getState().categories.vip.items.map((c) => c.id)).toEqual(['sn-1-a']);

    setCustomersFacade(facade(() => sn, new Promise((resolve) => (release = resolve))));
    const late = useCustomersStore.getState().loadCategories();
    resetClientCategoryCache();
    sn = 'sn-2';
    release();
    await late;
    expect(useCustomersStore.getState().categories.vip.items).toEqual([]);
    expect(useCustomersStore.getState().totalCount).toBe(0);
  });

  it('another service number clears the selection so the overview shows again', async () => {
    let sn = 'sn-1';
    setCustomersFacade(facade(() => sn));
    await useCustomersStore.getState().loadCategories();
    await useCustomersStore.getState().select('sn-1-a');
    sn = 'sn-2';
    await useCustomersStore.getState().loadCategories();
    expect(useCustomersStore.getState().selectedId).toBeNull();
  });
});
