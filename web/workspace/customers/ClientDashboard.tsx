// The overview shown while no customer is selected: five figures and the four categories as short
// scrolling lists (virtualised like the cards, since a category may hold thousands).
import { useVirtualizer } from '@tanstack/react-virtual';
import { useCallback, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import type { CrmClient } from '@/data/records';
import { CustomerAvatar } from './CustomerAvatar';
import { CATEGORY_KEYS, customerDisplayName, percentOf, type ClientCategories, type ClientCategoryKey } from './customer-rules';
import { VipBadge } from './VipBadge';

interface Props {
  categories: ClientCategories;
  totalCount: number;
  isFavorite(client: CrmClient): boolean;
  onOpenRoom(client: CrmClient, expandPanel: boolean): void;
}

const SUBTITLES: Record<ClientCategoryKey, string> = {
  favorite: 'dashboard.stats.personalPriorityPercent',
  vip: 'dashboard.stats.serviceMarkedPercent',
  recent: 'dashboard.stats.joined24hPercent',
  active: 'dashboard.stats.recentInteractionPercent',
};

export function ClientDashboard({ categories, totalCount, isFavorite, onOpenRoom }: Props) {
  const { t } = useTranslation('crm');
  return (
    <section className="crm-client-dashboard flex h-full min-h-0 flex-col gap-4 overflow-y-auto bg-slate-50 p-6" data-testid="crm-client-dashboard">
      <h2 className="text-lg font-semibold text-slate-800">{t('dashboard.title')}</h2>
      <div className="grid grid-cols-5 gap-3">
        <Stat tone="all" label={t('dashboard.stats.total')} value={totalCount} />
        {CATEGORY_KEYS.map((key) => (
          <Stat
            key={key}
            tone={key}
            label={t(`dashboard.stats.${key}`)}
            value={categories[key].totalCount}
            subtitle={t(SUBTITLES[key], { percent: percentOf(categories[key].totalCount, totalCount) })}
          />
        ))}
      </div>
      <div className="grid min-h-0 grid-cols-2 gap-3">
        {CATEGORY_KEYS.map((key) => (
          <Panel key={key} category={key} items={categories[key].items} count={categories[key].totalCount} isFavorite={isFavorite} onOpenRoom={onOpenRoom} />
        ))}
      </div>
    </section>
  );
}

function Stat({ tone, label, value, subtitle }: { tone: string; label: string; value: number; subtitle?: string }) {
  return (
    <div className="rounded-xl border bg-white p-3" data-testid={`client-dashboard-stat-${tone}`}>
      <div className="text-2xl font-semibold text-slate-800" data-testid={`client-dashboard-stat-${tone}-value`}>{value}</div>
      <div className="text-sm text-slate-600">{label}</div>
      {subtitle ? <div className="mt-1 text-xs text-slate-400">{subtitle}</div> : null}
    </div>
  );
}

const ITEM_HEIGHT = 52;
const itemHeight = () => ITEM_HEIGHT;

function Panel({ category, items, count, isFavorite, onOpenRoom }: { category: ClientCategoryKey; items: CrmClient[]; count: number } & Pick<Props, 'isFavorite' | 'onOpenRoom'>) {
  const { t } = useTranslation('crm');
  const scrollRef = useRef<HTMLDivElement>(null);
  const keyOf = useCallback((index: number) => items[index]!.id, [items]);
  const virtualizer = useVirtualizer({ count: items.length, getScrollElement: () => scrollRef.current, estimateSize: itemHeight, overscan: 4, getItemKey: keyOf });
  return (
    <div className="flex h-72 min-h-0 flex-col rounded-xl border bg-white" data-testid={`client-dashboard-${category}`}>
      <div className="flex items-start justify-between gap-2 border-b px-3 py-2">
        <div className="min-w-0">
          <h3 className="text-sm font-semibold text-slate-800">{t(`dashboard.panels.${category}Title`)}</h3>
          <p className="truncate text-xs text-slate-400">{t(`dashboard.panels.${category}Description`)}</p>
        </div>
        <span className="rounded-full bg-slate-100 px-2 text-xs leading-5 text-slate-600" data-testid={`client-dashboard-${category}-count`}>{count}</span>
      </div>
      {items.length === 0 ? (
        <p className="flex flex-1 items-center justify-center text-xs text-slate-400">{t(`dashboard.panels.${category}Empty`)}</p>
      ) : (
        <div ref={scrollRef} className="min-h-0 flex-1 overflow-y-auto">
          <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
            {virtualizer.getVirtualItems().map((row) => {
              const client = items[row.index]!;
              const name = customerDisplayName(client.name, client.alias);
              return (
                <div
                  key={row.key}
                  role="button"
                  tabIndex={0}
                  className="absolute left-0 top-0 flex w-full cursor-pointer items-center gap-2 px-3 hover:bg-slate-50"
                  style={{ height: ITEM_HEIGHT, transform: `translateY(${row.start}px)` }}
                  onClick={() => onOpenRoom(client, false)}
                  onKeyDown={(event) => {
                    if (event.key === 'Enter') onOpenRoom(client, false);
                  }}
                  data-testid={`client-dashboard-item-${client.id}`}
                >
                  <button
                    type="button"
                    className="shrink-0 rounded-full"
                    aria-label={name}
                    onClick={(event) => {
                      event.stopPropagation();
                      onOpenRoom(client, true);
                    }}
                  >
                    <CustomerAvatar avatar={client.avatar} name={name} sizeClass="size-10" favorite={isFavorite(client)} testIdPrefix="client-dashboard-avatar" />
                  </button>
                  <span className="min-w-0 truncate text-sm text-slate-700">{name}</span>
                  {client.isVIP ? <VipBadge label={t('dashboard.stats.vip')} /> : null}
                  {category === 'active' ? <span className="ml-auto shrink-0 rounded bg-emerald-50 px-1.5 text-[11px] text-emerald-700">{t('dashboard.panels.activeTag')}</span> : null}
                </div>
              );
            })}
          </div>
        </div>
      )}
    </div>
  );
}
