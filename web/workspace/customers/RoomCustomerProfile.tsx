// The profile of a chat room's customer, for the room's right panel. It reads the customer's record and list
// entry, reads them again whenever customer data changes (an own edit, a colleague's VIP mark pushed by the
// backend, a finished synchronisation), and closes with a notice when the customer is gone.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { dataClient } from '@/data/data-client';
import type { ChatRoom, CrmClient, CrmCustomer, TaskItem } from '@/data/records';
import { DATA_SYNC_COMPLETE_EVENT } from '@/data/sync/events';
import { isFavoriteOf } from './customer-rules';
import { CustomerProfile, type ExtraTab } from './profile/CustomerProfile';
import type { TabSeed } from './profile/profile-rules';

interface Loaded {
  record: CrmCustomer | null;
  client: CrmClient | null;
  userId: string;
  serviceNumberId: string;
  tasks: TaskItem[];
}

/** The customer a service room belongs to. */
export const roomCustomerId = (room: ChatRoom | undefined): string => [room?.customerId, room?.contactId, room?.ownerId].map((v) => v?.trim()).find(Boolean) ?? '';

async function loadCustomer(id: string): Promise<Loaded> {
  const crm = dataClient.crm;
  const [record, client, userId, serviceNumberId, tasks] = await Promise.all([
    crm.getCustomerById(id),
    crm.getClientById(id),
    crm.getCurrentUserId(),
    crm.getServiceNumberId(),
    dataClient.tasks.listTasks().catch(() => [] as TaskItem[]),
  ]);
  return { record, client, userId, serviceNumberId, tasks: tasks.filter((task) => task.customerId === id) };
}

interface Props {
  room: ChatRoom | undefined;
  onClose?(): void;
  onNavigateToCustomerChatRoom?(roomId: string, expandPanel: boolean): void;
  /** Tabs the container adds (the room's profile mini-app). */
  extraTabs?: ExtraTab[];
  /** One of the added tabs (its id) or one of the profile's own (null) was chosen. */
  onExtraTabActivate?(id: string | null): void;
  tabOrderSeed?: TabSeed;
}

export function RoomCustomerProfile({ room, onClose, onNavigateToCustomerChatRoom, extraTabs, onExtraTabActivate, tabOrderSeed }: Props) {
  const { t } = useTranslation('crm');
  const id = roomCustomerId(room);
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const current = useRef(id);
  current.current = id;
  const seen = useRef(false);
  // The host hands a new close function with every render; the latest one is called.
  const close = useRef(onClose);
  close.current = onClose;

  const reload = useCallback(async () => {
    if (!id) return;
    try {
      const next = await loadCustomer(id);
      if (current.current !== id) return;
      if (seen.current && !next.record && !next.client) {
        // It was there and is gone: the backend deleted the customer.
        toast.error(t('profile.deleted'));
        close.current?.();
        return;
      }
      seen.current ||= !!(next.record || next.client);
      setLoaded(next);
    } catch (error) {
      console.warn('[CustomerProfile]', 'load room customer failed', error);
    }
  }, [id, t]);

  useEffect(() => {
    seen.current = false;
    setLoaded(null);
    void reload();
    const unsubscribe = dataClient.crm.subscribeClientChanges(() => void reload());
    const onSync = () => void reload();
    window.addEventListener(DATA_SYNC_COMPLETE_EVENT, onSync);
    return () => {
      unsubscribe();
      window.removeEventListener(DATA_SYNC_COMPLETE_EVENT, onSync);
    };
  }, [reload]);

  const serviceNumberId = loaded?.client?.serviceNumberId || loaded?.record?.entrySourceId || room?.serviceNumberId || loaded?.serviceNumberId || '';
  return (
    <CustomerProfile
      customerId={id}
      customer={loaded?.record ?? null}
      roomId={room?.id}
      serviceNumberId={serviceNumberId}
      contactType={loaded?.record?.contactType}
      customerName={loaded?.record?.name || loaded?.client?.name || room?.name}
      clientAlias={loaded?.client?.alias}
      clientIsFavorite={isFavoriteOf(loaded?.client ?? undefined, loaded?.userId ?? '', loaded?.serviceNumberId ?? '')}
      clientIsVip={!!loaded?.client?.isVIP}
      customerAvatar={loaded?.record?.avatar || loaded?.client?.avatar || room?.avatar}
      tasks={loaded?.tasks}
      hideCloseButton
      showMessageAction={false}
      extraTabs={extraTabs}
      onExtraTabActivate={onExtraTabActivate}
      tabOrderSeed={tabOrderSeed}
      onNavigateToCustomerChatRoom={onNavigateToCustomerChatRoom}
      onToggleFavorite={async (next, favoriteId) => {
        if (next) await dataClient.crm.addFavoriteClient({ clientId: id });
        else await dataClient.crm.removeFavoriteClient(id, favoriteId ? { favoriteId } : {});
      }}
      onToggleVip={async (next) => {
        if (next) await dataClient.crm.bindVipClient({ clientId: id });
        else await dataClient.crm.unbindVipClient({ clientId: id });
      }}
    />
  );
}
