// "Teravo 點加金支付": the chosen plan and its price, partner points paying part of it (4 points to one unit,
// never more than the balance or the price allow), and the amount left to pay.
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { deductionOf, digitsOnly, fullDeduction } from '../payment/payment-rules';
import { wholeAmount, type RetentionPackage } from './retention-purchase-rules';

interface Props {
  itemName: string;
  pkg: RetentionPackage;
  hasUnpaidOrder: boolean;
  balance: number;
  input: string;
  busy: boolean;
  onInput(value: string): void;
  onCancel(): void;
  onConfirm(): void;
}

/** The price the points and the cash share: the discount price, else the price, never below 0. */
export const planPrice = (pkg: RetentionPackage) => Math.max(0, pkg.discountPriceCny || pkg.priceCny || 0);

export function QuotaPayConfirm({ itemName, pkg, hasUnpaidOrder, balance, input, busy, onInput, onCancel, onConfirm }: Props) {
  const { t } = useTranslation('tenant');
  const u = (key: string, values?: Record<string, unknown>) => t(`quotaTab.purchase.confirm.${key}`, values);
  const price = planPrice(pkg);
  const deduction = deductionOf(input, balance, price);
  const all = fullDeduction(balance, price);
  return (
    <section className="grid gap-3 text-sm" data-testid="quota-pay-confirm">
      <p className="font-medium text-slate-800">{u('title')}</p>
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
        <dt className="text-slate-500">{u('item')}</dt>
        <dd>{itemName}</dd>
        <dt className="text-slate-500">{u('plan')}</dt>
        <dd>{pkg.name || pkg.pricingCode || pkg.id}</dd>
        <dt className="text-slate-500">{u('price')}</dt>
        <dd>{t('quotaTab.purchase.plans.perYear', { price: wholeAmount(price) })}</dd>
      </dl>
      <p className="text-xs text-slate-500">{u(hasUnpaidOrder ? 'tipUnpaid' : 'tipNew')}</p>
      <div className="grid gap-2 rounded-md border p-3">
        <p className="font-medium text-slate-700">{u('pointsTitle')}</p>
        <p className="text-xs text-slate-500">
          {u('deduct')} · {u('balance', { points: balance })}
        </p>
        <div className="flex gap-2">
          <input className="w-40 rounded-md border px-2 py-1.5" inputMode="numeric" value={input} placeholder={u('placeholder')} onChange={(event) => onInput(digitsOnly(event.target.value))} data-testid="quota-pay-points" />
          <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={all === 0} onClick={() => onInput(String(all))} data-testid="quota-pay-all">
            {u('useAll')}
          </button>
        </div>
        <p className="text-xs text-slate-500">
          {u('rate')} · <span data-testid="quota-pay-covered">{u('covered', { amount: wholeAmount(deduction.covered) })}</span>
        </p>
        <p>
          {u('payable')} <b data-testid="quota-pay-payable">{t('quotaTab.purchase.unpaid.yuan', { amount: wholeAmount(deduction.payable) })}</b>
        </p>
        <p className="text-xs text-slate-500">{u('note')}</p>
      </div>
      <div className="flex justify-end gap-2">
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={busy} onClick={onCancel}>
          {t('quotaTab.purchase.actions.cancel')}
        </button>
        <button type="button" className={buttonVariants({ size: 'sm' })} disabled={busy} onClick={onConfirm} data-testid="quota-pay-confirm-button">
          {busy ? u('busy') : u(hasUnpaidOrder ? 'goPay' : 'confirm')}
        </button>
      </div>
    </section>
  );
}
