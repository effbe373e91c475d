// The customers page: the category list (or, while it is open, the global search) on the left, and the
// selected customer's profile or the overview on the right.
import type { ReactNode } from 'react';
import { ClientDashboard } from './ClientDashboard';
import { ClientList, type CardAction } from './ClientList';
import { CustomerProfile } from './profile/CustomerProfile';
import { useCustomersPage } from './use-customers-page';

export interface CustomersViewProps {
  initialClientId?: string | null;
  onNavigateToCustomerChatRoom?(roomId: string, expandPanel: boolean): void;
  onNavigateToTask?(taskId: string): void;
  onOpenGlobalSearch?(): void;
  isGlobalSearchOpen?: boolean;
  /**
   * The global search panel, shown in the left column while `isGlobalSearchOpen`; the host gives it this
   * page's callbacks (selecting a customer, opening a customer's room) and `onCloseGlobalSearch`.
   */
  globalSearch?: ReactNode;
}

export function CustomersView({ initialClientId, onNavigateToCustomerChatRoom, onNavigateToTask, onOpenGlobalSearch, isGlobalSearchOpen = false, globalSearch }: CustomersViewProps) {
  const page = useCustomersPage({ initialClientId, onNavigateToCustomerChatRoom });
  const { store, index } = page;
  const selected = store.selectedId ? index.get(store.selectedId) : undefined;

  const onAction = (client: { id: string }, action: CardAction) => {
    const run = action === 'favorite' ? page.toggleFavorite(client.id) : page.toggleVip(client.id);
    run.catch(() => undefined);
  };

  return (
    <div className="flex h-full min-h-0 w-full" data-testid="customers-view">
      <aside className="h-full w-80 shrink-0 border-r" data-testid="customers-left-column">
        {isGlobalSearchOpen && globalSearch ? (
          globalSearch
        ) : (
          <ClientList
            categories={store.categories}
            active={page.activeCategory}
            onActiveChange={page.changeCategory}
            isFavorite={page.isFavorite}
            selectedId={store.selectedId}
            onOpenRoom={(client, expand) => void page.openRoom(client, expand)}
            onAction={onAction}
            onOpenGlobalSearch={onOpenGlobalSearch}
          />
        )}
      </aside>
      <div className="h-full min-w-0 flex-1">
        {selected ? (
          <CustomerProfile
            key={selected.id}
            customerId={selected.id}
            customer={store.record}
            serviceNumberId={selected.serviceNumberId || store.serviceNumberId}
            roomId={selected.chatRoomId}
            customerName={store.record?.name?.trim() || selected.name}
            clientAlias={selected.alias}
            clientIsFavorite={page.isFavorite(selected)}
            clientIsVip={selected.isVIP}
            customerAvatar={store.record?.avatar?.trim() || selected.avatar}
            tasks={store.tasks}
            onTaskClick={onNavigateToTask}
            onNavigateToCustomerChatRoom={onNavigateToCustomerChatRoom}
            onToggleFavorite={(next, favoriteId) => page.toggleFavorite(selected.id, next, favoriteId)}
            onToggleVip={(next) => page.toggleVip(selected.id, next)}
            onClose={() => void store.select(null)}
            initialTab="details"
          />
        ) : (
          <ClientDashboard categories={store.categories} totalCount={store.totalCount} isFavorite={page.isFavorite} onOpenRoom={(client, expand) => void page.openRoom(client, expand)} />
        )}
      </div>
    </div>
  );
}
