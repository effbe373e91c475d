// "套餐資訊": one robot's orders with their state, amounts and the points they took. A robot known only by its
// service id (the attached one) is looked up in a fresh robot list first.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import { purchaseData } from './purchase-data';
import { orderStatusLabel, type Label, type RobotOrder } from './purchase-rules';
import { robotsData } from './robots-data';

export interface OrdersTarget {
  id: string;
  robotId: string;
  robotServiceId: string;
}

interface Props {
  target: OrdersTarget;
  /** Where the view was opened from: the back button says where it goes. */
  from: 'list' | 'settings';
  onBack(): void;
}

type Loaded = { orders: RobotOrder[] } | { missingRobot: true };

const two = (n: number) => String(n).padStart(2, '0');
/** Year/month/day hours:minutes:seconds, 24-hour clock, two-digit parts; "-" without a time. */
export function orderTimeText(time: number | null): string {
  if (time === null) return '-';
  const d = new Date(time);
  return `${d.getFullYear()}/${two(d.getMonth() + 1)}/${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
}
const yuan = new Intl.NumberFormat('zh-CN', { style: 'currency', currency: 'CNY', minimumFractionDigits: 0, maximumFractionDigits: 2 });
const count = new Intl.NumberFormat('zh-CN');

async function robotIdOf(target: OrdersTarget): Promise<string> {
  if (target.id) return target.id;
  const { robots } = await robotsData.list();
  const found = robots.find((r) => (target.robotServiceId && r.robotServiceId === target.robotServiceId) || (target.robotId && r.robotId === target.robotId));
  return found?.id ?? '';
}

export function RobotOrdersView({ target, from, onBack }: Props) {
  const { t } = useTranslation('tenant');
  const label = (value: Label) => ('key' in value ? t(value.key, { count: value.count }) : value.raw);
  const [loaded, setLoaded] = useState<Loaded | null>(null);

  useEffect(() => {
    let live = true;
    void (async () => {
      try {
        const id = await robotIdOf(target);
        const next: Loaded = id ? { orders: await purchaseData.orders(id) } : { missingRobot: true };
        if (live) setLoaded(next);
      } catch (failure) {
        console.warn('[Tenant] robot orders load failed', failure);
        if (live) setLoaded({ orders: [] });
      }
    })();
    return () => {
      live = false;
    };
  }, [target]);

  return (
    <section className="grid gap-3" data-testid="robot-orders">
      <div className="flex items-start justify-between gap-2">
        <div>
          <h4 className="text-sm font-semibold text-slate-700">{t('robotSettingsPanel.packages.title')}</h4>
          <p className="text-xs text-slate-500">{t('robotSettingsPanel.packages.description')}</p>
        </div>
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={onBack} data-testid="robot-orders-back">
          {t(from === 'list' ? 'robotSettingsPanel.packages.backToList' : 'robotSettingsPanel.packages.backToSettings')}
        </button>
      </div>
      {loaded === null ? <p className="text-sm text-slate-500">{t('robotSettingsPanel.status.loading')}</p> : null}
      {loaded && 'missingRobot' in loaded ? <p className="text-sm text-red-600" role="alert">{t('robotSettingsPanel.payment.missingRobot')}</p> : null}
      {loaded && 'orders' in loaded && loaded.orders.length === 0 ? <p className="text-sm text-slate-500">{t('robotSettingsPanel.packages.empty')}</p> : null}
      <ul className="grid gap-2">
        {loaded && 'orders' in loaded
          ? loaded.orders.map((order, index) => (
              <li key={order.orderId || index} className="grid gap-1 rounded-lg border p-3 text-sm" data-testid="robot-order" data-order-id={order.orderId}>
                <div className="flex flex-wrap items-center justify-between gap-2">
                  <span className="text-xs text-slate-500">
                    {t('robotSettingsPanel.packages.orderNumber')} <span className="font-mono text-slate-800">{order.orderId || '-'}</span>
                  </span>
                  <span className="rounded-full bg-slate-100 px-2 py-0.5 text-xs text-slate-700" data-testid="robot-order-status">{label(orderStatusLabel(order.status))}</span>
                </div>
                <p className="text-xs text-slate-600">
                  {t('robotSettingsPanel.packages.durationDays')} {order.durationDays === null ? '-' : t('robotSettingsPanel.packages.durationValue', { count: order.durationDays })} · {t('robotSettingsPanel.packages.createdTime')} {orderTimeText(order.createTime)}
                  {order.paidTime !== null ? ` · ${t('robotSettingsPanel.packages.paidTime')} ${orderTimeText(order.paidTime)}` : ''}
                </p>
                <p className="flex flex-wrap items-center gap-2 text-xs text-slate-600">
                  <span>{t('robotSettingsPanel.packages.totalAmount')} <b data-testid="robot-order-total">{yuan.format(order.priceCny)}</b></span>
                  <span>{t('robotSettingsPanel.packages.cash')} <b data-testid="robot-order-cash">{yuan.format(order.payableCash)}</b></span>
                  {[['kovaPoints', order.deductKovaPoints], ['tarneloPoints', order.deductQuvexPoints]].map(([key, value]) => (
                    <span key={key} className={cn('rounded px-1.5 py-0.5', value === 0 ? 'bg-slate-50 text-slate-400' : 'bg-sky-50 text-sky-700')} data-testid={`robot-order-${key}`}>
                      {t(`robotSettingsPanel.packages.${key}`)} {count.format(Number(value))}
                    </span>
                  ))}
                </p>
              </li>
            ))
          : null}
      </ul>
    </section>
  );
}
