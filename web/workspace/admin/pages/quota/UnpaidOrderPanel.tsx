// The purchase dialog's "待支付" tab: the unpaid add-on order with its amount and payment window, continuing
// its payment while it is still open, and deleting it.
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import type { QuotaItem } from './quota-rules';
import { orderTimedOut, wholeAmount, type UnpaidOrder } from './retention-purchase-rules';

const DASH = '--';
const two = (n: number) => String(n).padStart(2, '0');
function timeText(value: number | string | null | undefined): string {
  const n = typeof value === 'string' && Number.isFinite(Number(value)) ? Number(value) : typeof value === 'string' ? Date.parse(value) : value;
  if (typeof n !== 'number' || !Number.isFinite(n) || n <= 0) return DASH;
  const d = new Date(n);
  return `${d.getFullYear()}/${two(d.getMonth() + 1)}/${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

interface Props {
  item: QuotaItem;
  order: UnpaidOrder | null;
  busy: boolean;
  onContinue(): void;
  onDelete(): void;
}

export function UnpaidOrderPanel({ item, order, busy, onContinue, onDelete }: Props) {
  const { t } = useTranslation('tenant');
  const u = (key: string, values?: Record<string, unknown>) => t(`quotaTab.purchase.unpaid.${key}`, values);
  if (!order) return <p className="text-sm text-slate-500">{t('quotaTab.purchase.state.none')}</p>;
  const timedOut = orderTimedOut(order, Date.now());
  const rows: [string, string, string?][] = [
    ['spec', order.durationDays ? `${order.durationDays} ${item.unit ?? ''}`.trim() : DASH],
    ['amount', u('yuan', { amount: wholeAmount(order.priceCny ?? 0) }), 'quota-unpaid-amount'],
    ['created', timeText(order.payStartTime)],
    ['reservedUntil', timeText(order.payExpireTime)],
    ['remaining', timedOut ? u('timedOutValue') : DASH],
  ];
  return (
    <section className="grid gap-3" data-testid="quota-unpaid-order" data-order-id={order.orderId ?? ''}>
      <h4 className="text-sm font-semibold text-slate-800">{u('title')}</h4>
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
        {rows.map(([key, value, testId]) => (
          <div key={key} className="contents">
            <dt className="text-slate-500">{u(key)}</dt>
            <dd className="text-slate-900" data-testid={testId}>{value}</dd>
          </div>
        ))}
      </dl>
      <p className="text-xs text-amber-700">{u(timedOut ? 'timedOutNote' : 'openNote')}</p>
      <div className="flex justify-end gap-2">
        {timedOut ? null : (
          <button type="button" className={buttonVariants({ size: 'sm' })} disabled={busy} onClick={onContinue} data-testid="quota-unpaid-continue">
            {u('continue')}
          </button>
        )}
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={busy} onClick={onDelete} data-testid="quota-unpaid-delete">
          {u('delete')}
        </button>
      </div>
    </section>
  );
}
