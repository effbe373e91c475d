// The left column of the customers page: the title with the search button, the four category tabs with
// their counts, and the chosen category's customers as cards. Only the cards in sight are in the page, so a
// category of thousands scrolls as lightly as one of ten.
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { useVirtualizer } from '@tanstack/react-virtual';
import { MoreHorizontal, Search } from 'lucide-react';
import { memo, useCallback, useRef, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { TFunction } from 'i18next';
import type { CrmClient } from '@/data/records';
import { CustomerAvatar } from './CustomerAvatar';
import { CATEGORY_KEYS, customerDisplayName, type ClientCategories, type ClientCategoryKey } from './customer-rules';
import { VipBadge } from './VipBadge';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';

const CARD_HEIGHT = 68;
const cardHeight = () => CARD_HEIGHT;

export type CardAction = 'favorite' | 'vip';

export interface ClientListProps {
  categories: ClientCategories;
  active: ClientCategoryKey;
  onActiveChange(category: ClientCategoryKey): void;
  isFavorite(client: CrmClient): boolean;
  selectedId: string | null;
  onOpenRoom(client: CrmClient, expandPanel: boolean): void;
  onAction(client: CrmClient, action: CardAction): void;
  onOpenGlobalSearch?(): void;
}

const EMPTY_KEYS: Record<ClientCategoryKey, [string, string]> = {
  favorite: ['list.empty.favoriteTitle', 'list.empty.favoriteDescription'],
  vip: ['list.empty.vipTitle', 'list.empty.vipDescription'],
  recent: ['list.empty.recentTitle', 'list.empty.recentDescription'],
  active: ['list.empty.activeTitle', 'list.empty.activeDescription'],
};

export function ClientList({ categories, active, onActiveChange, isFavorite, selectedId, onOpenRoom, onAction, onOpenGlobalSearch }: ClientListProps) {
  const { t } = useTranslation('crm');
  const items = categories[active].items;
  return (
    <section className="crm-client-list flex h-full min-h-0 flex-col bg-white" data-testid="crm-customer-list">
      <header className="flex shrink-0 items-center justify-between px-4 py-3">
        <h2 className="text-base font-semibold text-slate-800">{t('list.title')}</h2>
        <button
          type="button"
          aria-label={t('list.searchAria')}
          title={t('list.searchAria')}
          className="rounded-md p-1.5 text-slate-500 hover:bg-slate-100 hover:text-slate-800"
          onClick={onOpenGlobalSearch}
          data-testid="crm-customer-search"
        >
          <Search className="size-4" />
        </button>
      </header>
      <div role="tablist" className="grid shrink-0 grid-cols-4 border-b text-sm">
        {CATEGORY_KEYS.map((key) => {
          const count = categories[key].totalCount;
          return (
            <button
              key={key}
              type="button"
              role="tab"
              aria-selected={key === active}
              className={cn('truncate px-1 py-2', key === active ? 'border-b-2 border-blue-500 font-medium text-blue-600' : 'text-slate-600 hover:text-slate-900')}
              onClick={() => onActiveChange(key)}
              data-testid={`crm-customer-tab-${key}`}
            >
              {t(`list.tabs.${key}`)}
              {count > 0 ? <span className="ml-1 text-xs text-slate-400" data-testid={`crm-customer-tab-${key}-count`}>{count}</span> : null}
            </button>
          );
        })}
      </div>
      {items.length === 0 ? (
        <div className="flex flex-1 flex-col items-center justify-center gap-1 p-6 text-center" data-testid="crm-customer-empty">
          <p className="text-sm font-medium text-slate-600">{t(EMPTY_KEYS[active][0])}</p>
          <p className="text-xs text-slate-400">{t(EMPTY_KEYS[active][1])}</p>
        </div>
      ) : (
        <ClientCards key={active} items={items} isFavorite={isFavorite} selectedId={selectedId} onOpenRoom={onOpenRoom} onAction={onAction} t={t} />
      )}
    </section>
  );
}

interface CardsProps {
  items: CrmClient[];
  isFavorite(client: CrmClient): boolean;
  selectedId: string | null;
  onOpenRoom(client: CrmClient, expandPanel: boolean): void;
  onAction(client: CrmClient, action: CardAction): void;
  t: TFunction<'crm'>;
}

function ClientCards({ items, isFavorite, selectedId, onOpenRoom, onAction, t }: CardsProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const [menuFor, setMenuFor] = useState<string | null>(null);
  const onMenuOpenChange = useCallback((clientId: string, open: boolean) => setMenuFor(open ? clientId : null), []);
  const keyOf = useCallback((index: number) => items[index]!.id, [items]);
  const virtualizer = useVirtualizer({ count: items.length, getScrollElement: () => scrollRef.current, estimateSize: cardHeight, overscan: 6, getItemKey: keyOf });
  return (
    <div ref={scrollRef} className="min-h-0 flex-1 overflow-y-auto" data-testid="crm-customer-scroll">
      <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((row) => {
          const client = items[row.index]!;
          return (
            <div key={row.key} className="absolute left-0 top-0 w-full" style={{ height: CARD_HEIGHT, transform: `translateY(${row.start}px)` }}>
              <ClientCard
                client={client}
                favorite={isFavorite(client)}
                selected={client.id === selectedId}
                menuOpen={menuFor === client.id}
                onMenuOpenChange={onMenuOpenChange}
                onOpenRoom={onOpenRoom}
                onAction={onAction}
                t={t}
              />
            </div>
          );
        })}
      </div>
    </div>
  );
}

interface CardProps {
  client: CrmClient;
  favorite: boolean;
  selected: boolean;
  menuOpen: boolean;
  onMenuOpenChange(clientId: string, open: boolean): void;
  onOpenRoom(client: CrmClient, expandPanel: boolean): void;
  onAction(client: CrmClient, action: CardAction): void;
  t: TFunction<'crm'>;
}

// The menu is mounted only while it is open: a card in sight costs its avatar and its name, nothing more.
export const ClientCard = memo(function ClientCard({ client, favorite, selected, menuOpen, onMenuOpenChange, onOpenRoom, onAction, t }: CardProps) {
  const name = customerDisplayName(client.name, client.alias);
  const stop = (event: MouseEvent) => event.stopPropagation();
  const moreButton = (
    <button
      type="button"
      aria-label={name}
      className={cn('shrink-0 rounded p-1 text-slate-400 hover:bg-slate-200 hover:text-slate-700', menuOpen ? 'visible' : 'invisible group-hover:visible')}
      onClick={(event) => {
        stop(event);
        if (!menuOpen) onMenuOpenChange(client.id, true);
      }}
      data-testid={`crm-customer-more-${client.id}`}
    >
      <MoreHorizontal className="size-4" />
    </button>
  );
  return (
    <div
      role="button"
      tabIndex={0}
      className={cn('group mx-2 my-1 flex h-[60px] cursor-pointer items-center gap-3 rounded-lg px-2', selected ? 'bg-blue-50' : 'hover:bg-slate-50')}
      onClick={() => onOpenRoom(client, false)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') onOpenRoom(client, false);
      }}
      onContextMenu={(event) => {
        event.preventDefault();
        onMenuOpenChange(client.id, true);
      }}
      data-testid={`crm-customer-row-${client.id}`}
    >
      <button
        type="button"
        className="shrink-0 rounded-full"
        aria-label={name}
        onClick={(event) => {
          stop(event);
          onOpenRoom(client, true);
        }}
        data-testid={`crm-customer-avatar-${client.id}`}
      >
        <CustomerAvatar avatar={client.avatar} name={name} sizeClass="size-12" favorite={favorite} testIdPrefix="crm-customer-avatar" />
      </button>
      <div className="flex min-w-0 flex-1 items-center gap-1.5">
        <span className="truncate text-sm text-slate-800" data-testid="crm-customer-row-name">{name}</span>
        {client.isVIP ? <VipBadge label={t('dashboard.stats.vip')} /> : null}
      </div>
      {menuOpen ? (
        <DropdownMenu.Root open onOpenChange={(open) => onMenuOpenChange(client.id, open)}>
          <DropdownMenu.Trigger asChild>{moreButton}</DropdownMenu.Trigger>
          <DropdownMenu.Portal>
            <DropdownMenu.Content align="end" className={cn(layer.menu, 'min-w-36 rounded-md border border-slate-200 bg-white p-1 shadow-lg')} onClick={stop}>
              <DropdownMenu.Item className={menuItem} onSelect={() => onAction(client, 'favorite')} data-testid="crm-customer-menu-favorite">
                {t(favorite ? 'card.actions.unfavorite' : 'card.actions.favorite')}
              </DropdownMenu.Item>
              <DropdownMenu.Item className={menuItem} onSelect={() => onAction(client, 'vip')} data-testid="crm-customer-menu-vip">
                {t(client.isVIP ? 'card.actions.unmarkVip' : 'card.actions.markVip')}
              </DropdownMenu.Item>
            </DropdownMenu.Content>
          </DropdownMenu.Portal>
        </DropdownMenu.Root>
      ) : (
        moreButton
      )}
    </div>
  );
});

const menuItem = 'cursor-pointer select-none rounded px-3 py-1.5 text-sm outline-none data-[highlighted]:bg-slate-100';
