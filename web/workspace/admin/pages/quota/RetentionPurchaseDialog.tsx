// Buying a retention add-on: the "購買 / 續費" tab (plans, terms, then the points and cash confirmation that
// creates the order) and the "待支付" tab (the unpaid order: continue its payment or delete it). The payment
// itself opens in the payment frame the quota page shows.
import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';
import { failureText } from '../../admin-calls';
import { readPoints } from '../payment/payment-data';
import { badPointCount, deductionOf, waitsForPayment } from '../payment/payment-rules';
import { QuotaPayConfirm, planPrice } from './QuotaPayConfirm';
import { quotaData, type RetentionCard } from './quota-data';
import { RetentionPlans } from './RetentionPlans';
import { addonStateOf, packagesOf, quotaOrderPayload, returnAddresses, type RetentionPackage, type UnpaidOrder } from './retention-purchase-rules';
import { UnpaidOrderPanel } from './UnpaidOrderPanel';

export type PurchaseTab = 'buy' | 'unpaid';

interface Props {
  card: RetentionCard;
  tenantId: string;
  tab: PurchaseTab;
  onTab(tab: PurchaseTab): void;
  onClose(): void;
  /** Opens the payment frame for the order at this address. */
  onPay(orderId: string, url: unknown): void;
  /** The unpaid order was deleted: the quota detail is read again. */
  onDeleted(): void;
}

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

export function RetentionPurchaseDialog({ card, tenantId, tab, onTab, onClose, onPay, onDeleted }: Props) {
  const { t } = useTranslation('tenant');
  const u = (key: string, values?: Record<string, unknown>) => t(`quotaTab.purchase.${key}`, values);
  const { item } = card;
  const [packages] = useState(() => packagesOf(item, card.rules));
  const [unpaid, setUnpaid] = useState<UnpaidOrder | null>(card.addon?.unpaidOrder ?? null);
  const [chosen, setChosen] = useState<RetentionPackage | null>(null);
  const [agreed, setAgreed] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [input, setInput] = useState('');
  const [points, setPoints] = useState({ balance: 0, teravoTenantId: '' });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  useEffect(() => {
    void readPoints()
      .then(setPoints)
      .catch((failure: unknown) => console.warn('[Tenant] points load failed', failure));
  }, []);

  const addon = card.addon ? { ...card.addon, unpaidOrder: unpaid } : unpaid ? { unpaidOrder: unpaid } : null;
  const state = addonStateOf(addon, Date.now());
  const name = item.quotaName ?? '';

  const payer = async () => {
    const read = await readPoints();
    setPoints(read);
    return read.teravoTenantId;
  };

  const continueUnpaid = async () => {
    setError('');
    const teravoTenantId = points.teravoTenantId || (await payer().catch(() => ''));
    if (!unpaid || !text(unpaid.orderId) || !text(unpaid.payUrl) || !teravoTenantId) return setError(u('unpaid.incomplete'));
    onPay(text(unpaid.orderId), unpaid.payUrl);
  };

  const remove = async () => {
    const orderId = text(unpaid?.orderId);
    setBusy(true);
    setError('');
    try {
      await quotaData.cancelOrder(orderId);
      setUnpaid(null);
      onTab('buy');
      onDeleted();
    } catch (failure) {
      setError(failureText(failure, u('unpaid.deleteFailed')));
    } finally {
      setBusy(false);
    }
  };

  const pay = async () => {
    if (!chosen) return;
    const deduction = deductionOf(input, points.balance, planPrice(chosen));
    if (badPointCount(deduction.points)) return setError(u('errors.pointsMultiple'));
    setBusy(true);
    setError('');
    try {
      const teravoTenantId = await payer();
      if (!teravoTenantId) return setError(u('errors.payerMissing'));
      if (unpaid && text(unpaid.payUrl)) return onPay(text(unpaid.orderId), unpaid.payUrl);
      const answer = await quotaData.createOrder(quotaOrderPayload({ tenantId, teravoTenantId, item, pkg: chosen, points: deduction.points, payable: deduction.payable }));
      const orderId = text(answer.orderId);
      if (orderId && text(answer.payUrl)) return onPay(orderId, answer.payUrl);
      if (orderId && waitsForPayment(answer)) {
        const paid = await quotaData.payOrder({ orderId, teravoTenantId, tenantId, ...returnAddresses(window.location.origin, tenantId, orderId) });
        return text(paid.payUrl) ? onPay(orderId, paid.payUrl) : setError(u('errors.payUrlMissing'));
      }
    } catch (failure) {
      setError(failureText(failure, u('errors.failed')));
    } finally {
      setBusy(false);
    }
  };

  const body =
    tab === 'unpaid' ? (
      <UnpaidOrderPanel item={item} order={unpaid} busy={busy} onContinue={() => void continueUnpaid()} onDelete={() => void remove()} />
    ) : confirming && chosen ? (
      <QuotaPayConfirm itemName={name} pkg={chosen} hasUnpaidOrder={!!unpaid} balance={points.balance} input={input} busy={busy} onInput={setInput} onCancel={onClose} onConfirm={() => void pay()} />
    ) : (
      <>
        <RetentionPlans
          item={item}
          addon={addon}
          state={state}
          packages={packages}
          chosen={chosen}
          agreed={agreed}
          onChoose={(pkg) => {
            setChosen(pkg);
            setAgreed(false);
          }}
          onAgree={setAgreed}
        />
        <div className="flex justify-end gap-2">
          <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={onClose}>
            {u('actions.cancel')}
          </button>
          <button type="button" className={buttonVariants({ size: 'sm' })} disabled={!!unpaid || !chosen || !agreed || busy} onClick={() => setConfirming(true)} data-testid="quota-purchase-continue">
            {u('actions.continue')}
          </button>
        </div>
      </>
    );

  return (
    <Dialog.Root open onOpenChange={(open) => !open && !busy && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn('fixed inset-0 bg-black/40', layer.dialog)} />
        <Dialog.Content
          className={cn(layer.dialog, 'fixed left-1/2 top-1/2 flex max-h-[90vh] w-[560px] max-w-[94vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 overflow-y-auto rounded-xl bg-white p-5 shadow-xl')}
          data-testid="quota-purchase-dialog"
          data-tab={tab}
        >
          <Dialog.Title className="text-base font-semibold text-slate-900">{u(tab === 'unpaid' ? 'titleUnpaid' : 'titleBuy', { name })}</Dialog.Title>
          <Dialog.Description className="text-sm text-slate-500">{u(tab === 'unpaid' ? 'subtitleUnpaid' : 'subtitleBuy')}</Dialog.Description>
          <div className="flex gap-1 border-b" role="tablist">
            {(['buy', 'unpaid'] as const).map((id) => (
              <button
                key={id}
                type="button"
                role="tab"
                aria-selected={tab === id}
                className={cn('px-3 py-1.5 text-sm', tab === id ? 'border-b-2 border-sky-600 font-medium text-sky-700' : 'text-slate-500')}
                onClick={() => onTab(id)}
                data-testid={`quota-purchase-tab-${id}`}
              >
                {u(`tabs.${id}`)}
              </button>
            ))}
          </div>
          {error ? <p className="text-sm text-red-600" role="alert" data-testid="quota-purchase-error">{error}</p> : null}
          {body}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
