// "配額明細": the message and attachment retention items with their current limit and the add-on plans.
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { PageHeader } from '../PageHeader';
import type { RetentionCard } from './quota-data';
import { planChipsOf } from './quota-rules';
import type { PurchaseTab } from './RetentionPurchaseDialog';
import { cn } from '@/ui/cn';
import { CARD_COLUMNS } from '../columns';

const DASH = '--';

interface Props {
  cards: RetentionCard[];
  count: number;
  /** "配額明細更新中" while the detail is read again after a payment. */
  refreshing: boolean;
  onBuy(card: RetentionCard, tab: PurchaseTab): void;
}

export function RetentionCards({ cards, count, refreshing, onBuy }: Props) {
  const { t } = useTranslation('tenant');
  return (
    <section className="space-y-3 rounded-lg border p-4" data-testid="quota-detail">
      <PageHeader title={t('quotaTab.quotaDetail.title')} description={t('quotaTab.quotaDetail.description')}>
        <span className="whitespace-nowrap text-xs text-slate-500" data-testid="quota-detail-count">{refreshing ? t('quotaTab.quotaDetail.refreshing') : t('quotaTab.quotaDetail.meta', { count })}</span>
      </PageHeader>
      {cards.length === 0 ? <p className="text-sm text-slate-500">{t('quotaTab.quotaDetail.empty')}</p> : null}
      <div className={cn(CARD_COLUMNS, 'gap-3')}>
        {cards.map((card) => {
          const { item, ruleNames, addon } = card;
          return (
          <article key={item.itemId ?? item.quotaCode ?? item.quotaName} className="space-y-2 rounded-md border p-3" data-testid="quota-retention-card" data-code={item.quotaCode ?? ''}>
            <div className="flex items-center justify-between gap-2">
              <p className="text-sm font-medium text-slate-900" data-testid="quota-retention-name">{item.quotaName}</p>
              {addon?.unpaidOrder ? (
                <button type="button" className="rounded-full bg-amber-50 px-2 py-0.5 text-xs text-amber-700" onClick={() => onBuy(card, 'unpaid')} data-testid="quota-retention-unpaid">
                  {t('quotaTab.quotaDetail.unpaidChip')}
                </button>
              ) : null}
            </div>
            {item.displayHint?.trim() ? <p className="text-xs text-slate-500" data-testid="quota-retention-hint">{item.displayHint.trim()}</p> : <p className="text-xs text-slate-500">{t('quotaTab.quotaDetail.noHint')}</p>}
            <p className="text-xs text-slate-600">
              {t('quotaTab.quotaDetail.currentLimitLabel')}{' '}
              <span className="font-semibold text-slate-900" data-testid="quota-retention-limit">{item.limitValue ?? DASH}</span>{' '}
              {/* The unit is the backend's word for the quota's measure. */}
              <span data-testid="quota-retention-unit">{t('quotaTab.quotaDetail.freeUnit', { unit: item.unit ?? '' })}</span>
            </p>
            <div className="flex flex-wrap items-center gap-1 text-xs">
              <span className="text-slate-500">{t('quotaTab.quotaDetail.planTitle')}</span>
              {planChipsOf(item, ruleNames).map((chip) => (
                <span key={chip} className="rounded bg-slate-100 px-1.5 py-0.5 text-slate-700" data-testid="quota-retention-plan">{chip}</span>
              ))}
            </div>
            <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={() => onBuy(card, 'buy')} data-testid="quota-retention-buy">
              {t('quotaTab.quotaDetail.actions.buy')}
            </button>
          </article>
          );
        })}
      </div>
    </section>
  );
}
