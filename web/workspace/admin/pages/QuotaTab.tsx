// "我的配額": the points authorisation and its switch, the points balance, the retention quotas with their
// add-on purchase (paid in the payment frame) and the points audit records in pages. Everything is read again
// on "重新整理資料" and when the team changes; the quota detail alone once a payment ends.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import type { AdminPageProps } from '../admin-page-props';
import { failureText } from '../admin-calls';
import { accountKeyOf, heldAnswer, holdAnswer } from '../held-answers';
import { PageHeader } from './PageHeader';
import { PaymentFrameDialog, type OpenPayment } from './payment/PaymentFrameDialog';
import { frameAddressOf, type PaymentResult } from './payment/payment-rules';
import { AuditRecords } from './quota/AuditRecords';
import { AuthCard } from './quota/AuthCard';
import { RetentionCards } from './quota/RetentionCards';
import { quotaData, type AuditPage, type QuotaDetail, type RetentionCard } from './quota/quota-data';
import { RetentionPurchaseDialog, type PurchaseTab } from './quota/RetentionPurchaseDialog';
import { FIRST_AUDIT_PAGE, authStateOf, type PointAuth } from './quota/quota-rules';

interface Loaded {
  auth: PointAuth;
  points: number;
  audits: AuditPage;
  detail: QuotaDetail;
}

export function QuotaTab({ team }: AdminPageProps) {
  const { t, i18n } = useTranslation('tenant');
  const tenantId = team.tenantId.trim();
  // The last answer read by this account shows at once while the page reads again.
  const heldKey = accountKeyOf(team, 'quota', tenantId);
  const [data, setData] = useState<Loaded | null>(() => heldAnswer<Loaded>(heldKey) ?? null);
  const [error, setError] = useState('');
  const [switching, setSwitching] = useState(false);
  const [pageLoading, setPageLoading] = useState(false);
  const generation = useRef(0);
  const [purchase, setPurchase] = useState<{ card: RetentionCard; tab: PurchaseTab } | null>(null);
  const [payment, setPayment] = useState<OpenPayment | null>(null);
  const [refreshing, setRefreshing] = useState(false);

  const load = useCallback(async () => {
    if (!tenantId) return;
    const mine = ++generation.current;
    setError('');
    try {
      const [auth, points, audits, detail] = await Promise.all([
        quotaData.authorisation(tenantId),
        quotaData.points(),
        quotaData.audits(tenantId, FIRST_AUDIT_PAGE),
        quotaData.detail(tenantId),
      ]);
      if (mine !== generation.current) return;
      holdAnswer(heldKey, { auth, points, audits, detail });
      setData({ auth, points, audits, detail });
    } catch (failure) {
      if (mine !== generation.current) return;
      setError(failureText(failure, t('quotaTab.error.loadFailed')));
      setData((current) => current ?? { auth: {}, points: 0, audits: { items: [], pageIndex: 0, totalCount: 0, hasNextPage: false }, detail: { retentionCount: 0, cards: [] } });
    }
  }, [tenantId, heldKey, t]);
  useEffect(() => {
    setData(heldAnswer<Loaded>(heldKey) ?? null);
    void load();
  }, [heldKey, load]);

  if (!tenantId) return <p className="p-4 text-sm text-slate-500" data-testid="quota-tab-no-team">{t('quotaTab.empty.noTenant')}</p>;
  if (!data) {
    return (
      <div className="space-y-3 p-4" data-testid="quota-tab-loading">
        {[0, 1, 2].map((i) => <div key={i} className="h-24 animate-pulse rounded-lg bg-slate-100" data-testid="quota-tab-loading-card" />)}
      </div>
    );
  }

  const state = authStateOf(data.auth);
  const switchAuth = async () => {
    setSwitching(true);
    setError('');
    const fallback = t('quotaTab.error.updateAuthorizationFailed');
    try {
      if (state === 'authorized') await quotaData.revoke(tenantId, fallback);
      else await quotaData.authorise(tenantId, data.auth.openId, fallback);
      const auth = await quotaData.authorisation(tenantId);
      setData((current) => current && { ...current, auth });
    } catch (failure) {
      setError(failureText(failure, fallback));
    } finally {
      setSwitching(false);
    }
  };
  const refreshDetail = async () => {
    setRefreshing(true);
    try {
      const detail = await quotaData.detail(tenantId);
      setData((current) => current && { ...current, detail });
    } catch (failure) {
      setError(failureText(failure, t('quotaTab.error.refreshDetailFailed')));
    } finally {
      setRefreshing(false);
    }
  };
  const pay = (orderId: string, url: unknown) => {
    const address = frameAddressOf(url, window.location.origin);
    if (!address) return setError(t('quotaTab.purchase.errors.payUrlMissing'));
    setPurchase(null);
    setPayment({ orderId, url: address });
  };
  const paymentEnded = (result?: PaymentResult) => {
    setPayment(null);
    if (result && result.status !== 'success') setError(t('robotSettingsPanel.payment.payFailed'));
    void refreshDetail();
  };
  const openPage = async (index: number) => {
    setPageLoading(true);
    setError('');
    try {
      const audits = await quotaData.audits(tenantId, index);
      setData((current) => current && { ...current, audits });
    } catch (failure) {
      setError(failureText(failure, t('quotaTab.error.loadAuditFailed')));
    } finally {
      setPageLoading(false);
    }
  };

  return (
    <div className="quota-tab space-y-4 p-4" data-testid="quota-tab">
      <PageHeader eyebrow={t('quotaTab.hero.eyebrow')} title={t('quotaTab.hero.title')} description={t('quotaTab.hero.subtitle')}>
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={() => void load()} data-testid="quota-refresh">
          {t('quotaTab.actions.refresh')}
        </button>
      </PageHeader>
      {error ? <p className="text-sm text-red-600" role="alert" data-testid="quota-error">{error}</p> : null}
      <div className="grid gap-3">
        <AuthCard state={state} busy={switching} onSwitch={() => void switchAuth()} />
        {state === 'authorized' ? (
          <section className="space-y-1 rounded-lg border p-4" data-testid="quota-points-card">
            <p className="text-xs text-slate-500">{t('quotaTab.points.cardLabel')}</p>
            <p className="text-2xl font-semibold text-slate-900" data-testid="quota-points">{new Intl.NumberFormat(i18n.language).format(data.points)}</p>
            <p className="text-xs text-slate-500">{t('quotaTab.points.description')}</p>
          </section>
        ) : null}
      </div>
      <RetentionCards cards={data.detail.cards} count={data.detail.retentionCount} refreshing={refreshing} onBuy={(card, tab) => setPurchase({ card, tab })} />
      <AuditRecords page={data.audits} loading={pageLoading} onPage={(index) => void openPage(index)} />
      {purchase ? (
        <RetentionPurchaseDialog
          key={purchase.card.item.itemId ?? purchase.card.item.quotaCode ?? ''}
          card={purchase.card}
          tenantId={tenantId}
          tab={purchase.tab}
          onTab={(tab) => setPurchase((current) => current && { ...current, tab })}
          onClose={() => setPurchase(null)}
          onPay={pay}
          onDeleted={() => void refreshDetail()}
        />
      ) : null}
      <PaymentFrameDialog payment={payment} orderType="quota" title={t('quotaTab.purchase.payment.title')} description={t('quotaTab.purchase.payment.description')} onFinished={paymentEnded} onClose={() => paymentEnded()} />
    </div>
  );
}
