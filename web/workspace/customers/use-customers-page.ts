// The customers page's behaviour beside its store: the lists load when the page appears and again on every
// customer change or finished synchronisation, the backend is asked at most every 30 s, the tab is kept in
// local storage, and the favourite and VIP toggles report with toasts.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { CrmClient } from '@/data/records';
import { DATA_SYNC_COMPLETE_EVENT } from '@/data/sync/events';
import { isFavoriteOf, mergedIndex, readActiveCategory, writeActiveCategory, type ClientCategoryKey } from './customer-rules';
import { customersApi, useCustomersStore } from './customers-store';
import { markToastKey, type CustomerMark } from './mark-toasts';
import type { ToggleResult } from './profile/CustomerProfile';

const TAG = '[CRM]';

export interface CustomersPageCallbacks {
  initialClientId?: string | null;
  onNavigateToCustomerChatRoom?(roomId: string, expandPanel: boolean): void;
}

export function useCustomersPage({ initialClientId, onNavigateToCustomerChatRoom }: CustomersPageCallbacks) {
  const { t } = useTranslation('crm');
  const { t: chatText } = useTranslation('chat');
  const store = useCustomersStore();
  const [activeCategory, setActiveCategory] = useState<ClientCategoryKey>(() => readActiveCategory());
  const index = useMemo(() => mergedIndex(store.categories), [store.categories]);

  // Steps on mount and on each selection change: load, refresh in the background, follow changes.
  useEffect(() => {
    const state = () => useCustomersStore.getState();
    const reload = () => void state().loadCategories().catch((error: unknown) => console.warn(TAG, 'load categories failed', error));
    const onChange = () => {
      reload();
      void state().reloadSelected();
    };
    let unsubscribe = () => undefined as void;
    void state()
      .loadCategories()
      .then(() => state().refreshInBackground())
      .catch((error: unknown) => console.warn(TAG, 'load categories failed', error));
    try {
      unsubscribe = customersApi().subscribeClientChanges(onChange);
    } catch (error) {
      console.warn(TAG, 'subscribe client changes failed', error);
    }
    window.addEventListener(DATA_SYNC_COMPLETE_EVENT, reload);
    return () => {
      unsubscribe();
      window.removeEventListener(DATA_SYNC_COMPLETE_EVENT, reload);
    };
  }, [store.selectedId]);

  // The customer shown was deleted: say so once; the overview is back.
  useEffect(() => {
    if (!store.gone) return;
    toast.error(t('profile.deleted'));
    useCustomersStore.getState().goneNoticed();
  }, [store.gone, t]);

  // A customer asked for by the address (or the search) is selected once it is in the lists.
  useEffect(() => {
    if (initialClientId && initialClientId !== store.selectedId && index.has(initialClientId)) void store.select(initialClientId);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- an address request or a new list selects; the store is read as it is then.
  }, [initialClientId, index]);

  const changeCategory = useCallback((category: ClientCategoryKey) => {
    setActiveCategory(category);
    writeActiveCategory(category);
  }, []);

  const isFavorite = useCallback((client: CrmClient) => isFavoriteOf(client, store.userId, store.serviceNumberId), [store.userId, store.serviceNumberId]);

  const openRoom = useCallback(
    async (client: CrmClient, expandPanel: boolean) => {
      const known = index.get(client.id);
      if (!known || !onNavigateToCustomerChatRoom) {
        console.warn(TAG, 'open customer chat room skipped', { id: client.id, known: !!known });
        return;
      }
      const room = await customersApi().resolveChatRoom({ id: known.id, chatRoomId: known.chatRoomId, serviceNumberId: known.serviceNumberId || store.serviceNumberId }).catch(() => null);
      if (!room) toast.error(t('common.noChatRoom'));
      else onNavigateToCustomerChatRoom(room, expandPanel);
    },
    [index, onNavigateToCustomerChatRoom, store.serviceNumberId, t],
  );

  /**
   * Sets a listed customer's mark through `change` and shows how it went. The repository's own error text is
   * not in the chosen language: it goes to the log only; a refusal the backend explained is shown with the
   * backend's words.
   */
  const changeMark = useCallback(
    async (mark: CustomerMark, clientId: string, wanted: boolean, change: () => Promise<unknown>): Promise<ToggleResult> => {
      try {
        await change();
        toast.success(chatText(markToastKey(mark, wanted, false)));
      } catch (error) {
        console.warn(TAG, `${mark === 'favorite' ? 'favourite' : 'VIP'} toggle failed`, { clientId, wanted }, error);
        toast.error(chatText(markToastKey(mark, wanted, true)), { description: backendMessageOf(error) });
        throw toastShown(error);
      }
      return { handledToast: true };
    },
    [chatText],
  );

  /** The favourite of a listed customer turned to `next` (else the opposite of now); the toast is shown here. */
  const toggleFavorite = useCallback(
    (clientId: string, next?: boolean, favoriteId?: string): Promise<ToggleResult> => {
      const client = index.get(clientId);
      const wanted = next ?? !isFavorite(client ?? ({ favorites: [] } as unknown as CrmClient));
      return changeMark('favorite', clientId, wanted, async () => {
        if (!client) throw new Error(`customer ${clientId} is not listed`);
        if (wanted) await customersApi().addFavoriteClient(clientId);
        else await customersApi().removeFavoriteClient(clientId, favoriteId);
      });
    },
    [index, isFavorite, changeMark],
  );

  const toggleVip = useCallback(
    async (clientId: string, next?: boolean): Promise<ToggleResult> => {
      const client = index.get(clientId);
      if (!client) return { handledToast: true };
      const wanted = next ?? !client.isVIP;
      return changeMark('vip', clientId, wanted, () => (wanted ? customersApi().bindVipClient(clientId) : customersApi().unbindVipClient(clientId)));
    },
    [index, changeMark],
  );

  return { store, index, activeCategory, changeCategory, isFavorite, openRoom, toggleFavorite, toggleVip };
}

/** The failure passed on to the caller, marked as already reported to the user. */
function toastShown(error: unknown): Error & { handledToast: true } {
  return Object.assign(error instanceof Error ? error : new Error(String(error)), { handledToast: true as const });
}

/** The backend's own explanation of a refusal (its envelope's `msg`), if it gave one. */
function backendMessageOf(error: unknown): string | undefined {
  const msg = error && typeof error === 'object' ? (error as { msg?: unknown }).msg : undefined;
  return typeof msg === 'string' && msg.trim() ? msg.trim() : undefined;
}
