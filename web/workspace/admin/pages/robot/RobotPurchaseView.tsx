// "購買機器人" / "續費機器人": choose a package and the robot's name, then pay part of the price with partner
// points and create the order; its payment opens in the payment frame. Points the balance or the price do not
// allow are never asked for: the deduction is capped, and a count that is not a multiple of 4 is refused here.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import { failureText } from '../../admin-calls';
import { badPointCount, deductionOf, digitsOnly, fullDeduction, type OrderAnswer } from '../payment/payment-rules';
import { readPoints } from '../payment/payment-data';
import { purchaseData } from './purchase-data';
import { RobotPackageCard } from './RobotPackageCard';
import { ROBOT_PRICING_CODE } from './robots-data';
import { packageLabel, packagePrice, isDiscounted, shownPackages, yuanCents, type Label, type RobotPackage } from './purchase-rules';
import type { MyRobot } from './robot-card-rules';
import { FIELD_COLUMNS } from '../columns';

interface Props {
  renewing: MyRobot | null;
  trialUsed: boolean;
  payerId(refresh?: boolean): Promise<string>;
  rememberPayer(id: string): void;
  onOrdered(answer: OrderAnswer, teravoTenantId: string): Promise<void>;
}

export function RobotPurchaseView({ renewing, trialUsed, payerId, rememberPayer, onOrdered }: Props) {
  const { t } = useTranslation('tenant');
  const label = (value: Label) => ('key' in value ? t(value.key, { count: value.count }) : value.raw);
  const [packages, setPackages] = useState<RobotPackage[] | null>(null);
  const [chosenId, setChosenId] = useState('');
  const [name, setName] = useState(renewing?.name ?? '');
  const [nameError, setNameError] = useState(false);
  const [step, setStep] = useState<'select' | 'pay'>('select');
  // Unknown (null) until the points are read; a failed read keeps the last balance.
  const [balance, setBalance] = useState<number | null>(null);
  const [input, setInput] = useState('');
  const [creating, setCreating] = useState(false);

  useEffect(() => {
    let live = true;
    void purchaseData
      .packages()
      .catch((failure: unknown) => {
        console.warn('[Tenant] robot packages load failed', failure);
        return [];
      })
      .then((all) => {
        if (!live) return;
        const shown = shownPackages(all, trialUsed);
        setPackages(shown);
        setChosenId(shown[0]?.id ?? '');
      });
    void readPoints()
      .then((points) => {
        if (!live) return;
        setBalance(points.balance);
        rememberPayer(points.teravoTenantId);
      })
      .catch((failure: unknown) => console.warn('[Tenant] points load failed', failure));
    return () => {
      live = false;
    };
  }, [trialUsed, rememberPayer]);

  const chosen = packages?.find((p) => p.id === chosenId) ?? null;
  const price = chosen ? packagePrice(chosen) : 0;
  const deduction = deductionOf(input, balance ?? 0, price);
  const all = fullDeduction(balance ?? 0, price);

  const nameMissing = () => {
    if (name.trim()) return false;
    setNameError(true);
    toast.error(t('robotSettingsPanel.purchase.nameRequiredError'));
    return true;
  };
  const choose = (p: RobotPackage) => {
    if (nameMissing()) return;
    setChosenId(p.id);
  };

  const create = async () => {
    if (!chosen || nameMissing()) return;
    if (badPointCount(deduction.points)) return void toast.error(t('robotSettingsPanel.payment.pointsMultiple'));
    setCreating(true);
    try {
      const teravoTenantId = await payerId();
      if (!teravoTenantId) return void toast.warning(t('robotSettingsPanel.payment.payerMissing'));
      const answer = await purchaseData.createOrder({
        teravoTenantId,
        pricingConfigId: chosen.pricingConfigId,
        pricingCode: chosen.pricingCode || ROBOT_PRICING_CODE,
        pricingItemId: chosen.pricingItemId || chosen.id,
        identityType: 'VirtualPersona',
        name: name.trim(),
        deductQuvexPoints: deduction.points,
        payableCash: deduction.payable,
        ...(renewing ? { bizId: renewing.id } : {}),
      });
      await onOrdered(answer, teravoTenantId);
    } catch (failure) {
      toast.error(failureText(failure, t('robotSettingsPanel.payment.orderFailed')));
    } finally {
      setCreating(false);
    }
  };

  return (
    <section className="grid grid-cols-1 gap-3" data-testid="robot-purchase" data-step={step}>
      <div>
        <h4 className="text-sm font-semibold text-slate-700">{t(renewing ? 'robotSettingsPanel.purchase.renewTitle' : 'robotSettingsPanel.purchase.buyTitle')}</h4>
        <p className="text-xs text-slate-500">{t('robotSettingsPanel.purchase.description')}</p>
      </div>
      <label className="grid grid-cols-1 gap-1 text-sm">
        <span className="text-slate-700">
          {t('robotSettingsPanel.purchase.nameLabel')} <span className="text-xs text-red-600">{t('robotSettingsPanel.purchase.required')}</span>
        </span>
        <input
          className={cn('w-full min-w-0 rounded-md border px-2 py-1.5', nameError && 'border-red-500')}
          value={name}
          placeholder={t('robotSettingsPanel.purchase.namePlaceholder')}
          aria-invalid={nameError}
          onChange={(event) => {
            setName(event.target.value);
            setNameError(false);
          }}
          data-testid="robot-purchase-name"
        />
        <span className="text-xs text-slate-500">{t(renewing ? 'robotSettingsPanel.purchase.renewHint' : 'robotSettingsPanel.purchase.buyHint')}</span>
      </label>
      {step === 'select' ? (
        <>
          {packages === null ? <p className="text-sm text-slate-500">{t('robotSettingsPanel.status.loading')}</p> : packages.length === 0 ? <p className="text-sm text-slate-500">{t('robotSettingsPanel.purchase.emptyPackages')}</p> : null}
          <div className={cn(FIELD_COLUMNS, 'gap-2')}>
            {(packages ?? []).map((p) => (
              <RobotPackageCard key={p.id} pkg={p} chosen={p.id === chosenId} onChoose={() => choose(p)} />
            ))}
          </div>
          <ul className="list-disc pl-5 text-xs text-slate-500">
            {['deduction', 'attachment', 'renew'].map((key) => <li key={key}>{t(`robotSettingsPanel.purchase.notes.${key}`)}</li>)}
          </ul>
          <div className={cn(FIELD_COLUMNS, 'gap-2')}>
            <div className="rounded-md border p-3 text-sm">
              <p className="text-xs text-slate-500">{t('robotSettingsPanel.purchase.tarneloPoints')}</p>
              {balance === null ? <p className="text-slate-400">{t('robotSettingsPanel.status.loading')}</p> : <p className="font-semibold" data-testid="robot-purchase-balance">{balance}</p>}
            </div>
            <div className="rounded-md border p-3 text-xs text-slate-600">
              <p className="text-slate-500">{t('robotSettingsPanel.purchase.deductionRules')}</p>
              <p>{t('robotSettingsPanel.purchase.kovaPointRule')}</p>
              <p>{t('robotSettingsPanel.purchase.tarneloPointRule')}</p>
            </div>
          </div>
          <div className="flex justify-end">
            <button type="button" className={buttonVariants({ size: 'sm' })} disabled={!chosen} onClick={() => !nameMissing() && setStep('pay')} data-testid="robot-purchase-next">
              {t('robotSettingsPanel.purchase.confirmPackage')}
            </button>
          </div>
        </>
      ) : chosen ? (
        <div className="grid gap-3">
          <div className="rounded-md border p-3 text-sm" data-testid="robot-pay-summary">
            <p className="font-semibold text-slate-900">{label(packageLabel(chosen))}</p>
            <p className="text-xs text-slate-500">{t('robotSettingsPanel.robotType.virtualPersona')} · {t('robotSettingsPanel.purchase.robotNameSummary', { name: name.trim() })}</p>
            <p className="text-lg font-semibold text-slate-900">
              {yuanCents(price)}
              {isDiscounted(chosen) ? <s className="ml-1 text-xs text-slate-400">{yuanCents(chosen.priceCny ?? 0)}</s> : null}
            </p>
          </div>
          <div className="grid gap-2 rounded-md border p-3 text-sm">
            <p className="font-medium text-slate-700">{t('robotSettingsPanel.purchase.quvexDeduction')}</p>
            <p className="text-xs text-slate-500">{t('robotSettingsPanel.purchase.balanceRate', { points: balance ?? 0 })}</p>
            <div className="flex gap-2">
              <input className="w-40 rounded-md border px-2 py-1.5" inputMode="numeric" value={input} placeholder={t('robotSettingsPanel.purchase.deductPointsInput')} onChange={(event) => setInput(digitsOnly(event.target.value))} data-testid="robot-pay-points" />
              <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={all === 0} onClick={() => setInput(String(all))} data-testid="robot-pay-all">
                {t('robotSettingsPanel.purchase.deductAll')}
              </button>
            </div>
            {Number(input || 0) > deduction.points ? <p className="text-xs text-amber-700" data-testid="robot-pay-capped">{t('robotSettingsPanel.payment.cappedPoints', { points: deduction.points })}</p> : null}
          </div>
          <dl className="grid grid-cols-[1fr_auto] gap-1 rounded-md border p-3 text-sm" data-testid="robot-pay-fees">
            <dt className="col-span-2 font-medium text-slate-700">{t('robotSettingsPanel.purchase.feeDetails')}</dt>
            <dt className="text-slate-500">{t('robotSettingsPanel.purchase.packageOriginalPrice')}</dt>
            <dd>{yuanCents(price)}</dd>
            <dt className="text-slate-500">{t('robotSettingsPanel.purchase.quvexDeductionWithPoints', { points: deduction.points })}</dt>
            <dd data-testid="robot-pay-covered">{`-${yuanCents(deduction.covered)}`}</dd>
            <dt className="font-medium text-slate-700">{t('robotSettingsPanel.purchase.payableCash')}</dt>
            <dd className="font-semibold" data-testid="robot-pay-payable">{yuanCents(deduction.payable)}</dd>
          </dl>
          <p className="text-xs text-slate-500">{t('robotSettingsPanel.purchase.confirmPayTip')}</p>
          <div className="flex justify-between">
            <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={creating} onClick={() => setStep('select')}>
              {t('robotSettingsPanel.purchase.backToPackageSelect')}
            </button>
            <button type="button" className={buttonVariants({ size: 'sm' })} disabled={creating || !name.trim()} onClick={() => void create()} data-testid="robot-pay-confirm">
              {creating ? t('robotSettingsPanel.robotActions.payLoading') : t('robotSettingsPanel.purchase.confirmPay')}
            </button>
          </div>
        </div>
      ) : null}
    </section>
  );
}
