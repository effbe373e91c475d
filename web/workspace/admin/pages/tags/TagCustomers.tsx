// The customers of the selected label, twelve at a time: more come as the list end nears the visible area.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { CUSTOMERS_PER_STEP, customersOf, displayNameOf, type AdminTag, type TagCustomer } from './tag-rules';

interface Props {
  tag: AdminTag | undefined;
  removingId: string | null;
  onOpen(customer: TagCustomer, expandPanel: boolean): void;
  onRemove(customer: TagCustomer): void;
}

const NEAR_END_PX = 160;

export function TagCustomers({ tag, removingId, onOpen, onRemove }: Props) {
  const { t } = useTranslation('tenant');
  const [filter, setFilter] = useState('');
  const [shown, setShown] = useState(CUSTOMERS_PER_STEP);
  const end = useRef<HTMLDivElement>(null);
  const matches = customersOf(tag, filter);
  const more = shown < matches.length;

  useEffect(() => setShown(CUSTOMERS_PER_STEP), [tag?.id, filter]);
  useEffect(() => {
    const element = end.current;
    if (!element || !more || typeof IntersectionObserver === 'undefined') return;
    const observer = new IntersectionObserver((entries) => entries.some((e) => e.isIntersecting) && setShown((n) => n + CUSTOMERS_PER_STEP), { rootMargin: `${NEAR_END_PX}px` });
    observer.observe(element);
    return () => observer.disconnect();
  }, [more, shown]);

  return (
    <section className="space-y-2">
      <div className="flex gap-2">
        <input className="min-w-0 flex-1 rounded-md border px-2 py-1.5 text-sm" value={filter} placeholder={t('tagsTab.placeholder.searchCustomer')} onChange={(e) => setFilter(e.target.value)} data-testid="tags-customer-filter" />
        {filter ? (
          <button type="button" className="text-xs text-sky-600" onClick={() => setFilter('')}>
            {t('tagsTab.actions.clearFilter')}
          </button>
        ) : null}
      </div>
      {matches.length === 0 ? <p className="text-sm text-slate-500">{t('tagsTab.empty.customers')}</p> : null}
      <ul className="divide-y">
        {matches.slice(0, shown).map((customer) => {
          const name = displayNameOf(customer);
          return (
            <li key={customer.id} className="flex cursor-pointer items-center gap-3 py-2" onClick={() => onOpen(customer, false)} data-testid={`tags-customer-${customer.id}`}>
              <button
                type="button"
                onClick={(e) => {
                  e.stopPropagation();
                  onOpen(customer, true);
                }}
              >
                <HeadAvatar fallbackText={name} avatarId={customer.avatar} sizeClass="size-12" />
              </button>
              <span className="min-w-0 flex-1 truncate text-sm text-slate-800">{name}</span>
              <button
                type="button"
                className="rounded border px-2 py-1 text-xs"
                onClick={(e) => {
                  e.stopPropagation();
                  onOpen(customer, false);
                }}
              >
                {t('tagsTab.actions.openChat')}
              </button>
              <button
                type="button"
                className="rounded border px-2 py-1 text-xs text-red-600 disabled:opacity-50"
                disabled={removingId === customer.id}
                onClick={(e) => {
                  e.stopPropagation();
                  onRemove(customer);
                }}
                data-testid={`tags-customer-remove-${customer.id}`}
              >
                {t('tagsTab.actions.remove')}
              </button>
            </li>
          );
        })}
      </ul>
      {more ? (
        <div ref={end} className="flex items-center justify-between text-xs text-slate-500">
          <span>{t('tagsTab.status.loadedCustomers', { loaded: shown, total: matches.length })}</span>
          <button type="button" className="text-sky-600" onClick={() => setShown((n) => n + CUSTOMERS_PER_STEP)}>
            {t('tagsTab.actions.loadMore')}
          </button>
        </div>
      ) : null}
    </section>
  );
}
