// The customers page's data: the four categories (kept while the page is away, so coming back shows the last
// lists at once), the total, the agent and service number they were read for, and the selected customer with
// its record and tasks. A team switch or a new session empties it; answers from before that are dropped.
import { create } from 'zustand';
import { onSessionReset } from '@/auth/session-reset';
import type { CrmCustomer, TaskItem } from '@/data/records';
import { customersFacade, type CustomersFacade } from './customers-data';
import { emptyCategories, patchCategories, readLastRefreshAt, refreshDue, writeLastRefreshAt, type ClientCategories } from './customer-rules';

const TAG = '[CRM]';

interface CustomersState {
  categories: ClientCategories;
  totalCount: number;
  userId: string;
  serviceNumberId: string;
  selectedId: string | null;
  record: CrmCustomer | null;
  tasks: TaskItem[];
  /** The selected customer was deleted while shown: the page says so once and shows the overview. */
  gone: string | null;
}

interface CustomersActions {
  loadCategories(): Promise<void>;
  /** The backend refresh, when the last one is older than the interval; answers whether it ran and succeeded. */
  refreshInBackground(now?: number): Promise<boolean>;
  select(id: string | null): Promise<void>;
  /** Reads the selected customer's record again (a change was announced). */
  reloadSelected(): Promise<void>;
  /** Empties the category cache and the selection (team switch, session end). */
  reset(): void;
  goneNoticed(): void;
}

export type CustomersStore = CustomersState & CustomersActions;

const initial = (): CustomersState => ({
  categories: emptyCategories(),
  totalCount: 0,
  userId: '',
  serviceNumberId: '',
  selectedId: null,
  record: null,
  tasks: [],
  gone: null,
});

let facade: CustomersFacade = customersFacade;
/** For tests: another facade in place of the data client's. */
export function setCustomersFacade(replacement: CustomersFacade | null): void {
  facade = replacement ?? customersFacade;
}

/** The facade the customer screens write through. */
export const customersApi = (): CustomersFacade => facade;

// Raised by every reset: an answer started under an older epoch lands nowhere.
let epoch = 0;

export const useCustomersStore = create<CustomersStore>((set, get) => {
  async function loadRecord(id: string, started: number): Promise<void> {
    try {
      const record = await facade.getCustomerById(id);
      if (started !== epoch || get().selectedId !== id) return;
      if (!record && get().record) {
        set({ selectedId: null, record: null, tasks: [], gone: id });
        return;
      }
      set({ record });
      if (record) {
        const categories = patchCategories(get().categories, record);
        if (categories !== get().categories) set({ categories });
      }
    } catch (error) {
      console.warn(TAG, '載入客戶詳情失敗，沿用列表資料', error);
    }
  }

  async function loadTasks(id: string, started: number): Promise<void> {
    try {
      const tasks = (await facade.listTasks()).filter((task) => task.customerId === id);
      if (started === epoch && get().selectedId === id) set({ tasks });
    } catch (error) {
      console.warn(TAG, 'load customer tasks failed', error);
    }
  }

  return {
    ...initial(),

    async loadCategories() {
      const started = epoch;
      const [favorite, vip, recent, active, totalCount, userId, serviceNumberId] = await Promise.all([
        facade.listFavoriteClients(),
        facade.listVipClients(),
        facade.listRecentClients(),
        facade.listActiveClients(),
        facade.getClientTotalCount(),
        facade.getCurrentUserId(),
        facade.getServiceNumberId(),
      ]);
      if (started !== epoch) return;
      const categories = { favorite, vip, recent, active };
      console.groupCollapsed?.('[CRM][ClientView] applyCategoryData');
      console.info({ userId, serviceNumberId, totalCount, favorite: favorite.items.map((c) => c.id), vip: vip.items.map((c) => c.id) });
      console.groupEnd?.();
      const before = get().serviceNumberId;
      // Another service number: the selection belonged to the old one, the dashboard shows again.
      const moved = !!before && !!serviceNumberId && before !== serviceNumberId;
      set({ categories, totalCount, userId, serviceNumberId, ...(moved ? { selectedId: null, record: null, tasks: [] } : {}) });
    },

    async refreshInBackground(now = Date.now()) {
      if (!refreshDue(readLastRefreshAt(), now)) return false;
      const started = epoch;
      try {
        await facade.refreshClients();
      } catch (error) {
        console.warn(TAG, '客戶列表背景刷新失敗，沿用本地快取', error);
        return false;
      }
      if (started !== epoch) return false;
      writeLastRefreshAt(now);
      await get().loadCategories();
      return true;
    },

    async select(id) {
      if (get().selectedId === id) return;
      set({ selectedId: id, record: null, tasks: [] });
      if (!id) return;
      const started = epoch;
      await Promise.all([loadRecord(id, started), loadTasks(id, started)]);
    },

    async reloadSelected() {
      const id = get().selectedId;
      if (id) await loadRecord(id, epoch);
    },

    reset() {
      epoch += 1;
      set(initial());
    },

    goneNoticed: () => set({ gone: null }),
  };
});

onSessionReset(() => useCustomersStore.getState().reset());

/** The team changed: the categories of the old team never show in the new one. */
export const resetClientCategoryCache = (): void => useCustomersStore.getState().reset();
