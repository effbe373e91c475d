// The purchase dialog's "購買 / 續費" tab: the current retention and the add-on's state, the plans to choose
// from, and the purchase terms a buyer agrees to before going on to the payment.
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import type { QuotaItem } from './quota-rules';
import { baseDaysOf, extraLineOf, keptDays, wholeAmount, type AddonState, type RetentionAddon, type RetentionPackage } from './retention-purchase-rules';

const DASH = '--';

interface Props {
  item: QuotaItem;
  addon: RetentionAddon | null;
  state: AddonState;
  packages: RetentionPackage[];
  chosen: RetentionPackage | null;
  agreed: boolean;
  onChoose(pkg: RetentionPackage): void;
  onAgree(agreed: boolean): void;
}

export function RetentionPlans({ item, addon, state, packages, chosen, agreed, onChoose, onAgree }: Props) {
  const { t } = useTranslation('tenant');
  const u = (key: string, values?: Record<string, unknown>) => t(`quotaTab.purchase.${key}`, values);
  const unit = item.unit ?? '';
  const base = baseDaysOf(addon, item);
  const limit = item.limitValue ?? null;
  const to = chosen ? (keptDays(chosen.description) ?? DASH) : DASH;
  return (
    <div className="grid gap-3">
      <section className="grid gap-1 rounded-md border p-3 text-sm">
        <p className="font-medium text-slate-800">{u('current.title')}</p>
        <p>
          <span className="text-slate-500">{u('current.base')}</span> <span data-testid="quota-base-days">{base === null ? DASH : `${base} ${unit}`.trim()}</span>
        </p>
        <p className="text-xs text-slate-500">{u('current.included', { limit: limit ?? DASH, unit })}</p>
        <p>
          <span className="text-slate-500">{u('current.addonState')}</span> <span data-testid="quota-addon-state">{u(chosen ? 'state.chosen' : `state.${state}`)}</span>
        </p>
        <p className="text-xs text-slate-500">{u(chosen ? 'stateHint.chosen' : `stateHint.${state}`)}</p>
      </section>
      {state === 'timedOut' ? (
        <section className="grid gap-1 rounded-md border border-amber-300 bg-amber-50 p-3 text-sm" data-testid="quota-timed-out-notice">
          <p className="font-medium text-amber-800">{u('timedOutNotice.title')}</p>
          <p className="text-xs text-amber-800">{u('timedOutNotice.text')}</p>
          <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled>
            {u('timedOutNotice.title')}
          </button>
        </section>
      ) : (
        <p className="text-sm">
          <span className="font-medium text-slate-800">{u('buyNow.title')}</span> <span className="text-xs text-slate-500">{chosen ? u('buyNow.unlock', { days: to }) : u('buyNow.choose')}</span>
        </p>
      )}
      <section className="grid gap-2">
        <p className="text-sm font-medium text-slate-800">{u('plans.title')}</p>
        {packages.map((pkg) => {
          const extra = extraLineOf(pkg, limit);
          return (
            <button
              key={pkg.id}
              type="button"
              className={cn('grid gap-0.5 rounded-md border p-3 text-left text-sm', chosen?.id === pkg.id ? 'border-sky-500 bg-sky-50' : 'hover:bg-slate-50')}
              aria-pressed={chosen?.id === pkg.id}
              onClick={() => onChoose(pkg)}
              data-testid="quota-plan"
              data-plan-id={pkg.id}
            >
              <span className="flex items-center gap-2 font-semibold text-slate-900">
                {pkg.name || pkg.pricingCode || pkg.id}
                {pkg.recommend ? <span className="rounded bg-amber-50 px-1.5 text-xs text-amber-700">{u('plans.recommend')}</span> : null}
              </span>
              <span className="text-xs text-slate-500">{pkg.description || u('plans.noDescription')}</span>
              <span className="font-semibold text-slate-900">{u('plans.perYear', { price: wholeAmount(pkg.priceCny) })}</span>
              <span className="text-xs text-emerald-700">{'moreDays' in extra ? u('plans.moreDays', { days: extra.moreDays }) : extra.text}</span>
            </button>
          );
        })}
      </section>
      {chosen ? (
        <section className="grid gap-1 rounded-md border p-3 text-xs text-slate-600" data-testid="quota-terms">
          <p className="text-sm font-medium text-slate-800">{u('terms.title')}</p>
          <p>{u('terms.summary', { from: limit ?? DASH, to })}</p>
          <p>{u('terms.effect', { from: limit ?? DASH, to })}</p>
          <p>{u('terms.estimate', { price: wholeAmount(chosen.priceCny) })}</p>
          <p>{u('terms.pendingRule')}</p>
          <p>{u('terms.refundRule')}</p>
          <label className="mt-1 flex items-center gap-2 text-sm text-slate-800">
            <input type="checkbox" checked={agreed} onChange={(event) => onAgree(event.target.checked)} data-testid="quota-terms-agree" />
            {u('terms.agree')}
          </label>
        </section>
      ) : null}
    </div>
  );
}
