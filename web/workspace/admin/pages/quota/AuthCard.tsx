// The points authorisation card: the state's badge and the switch that revokes or restores it; while not
// authorised, what happens to the fees meanwhile (booked, deducted once authorised again).
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import type { AuthState } from './quota-rules';

const BADGE: Record<AuthState, string> = {
  authorized: 'bg-emerald-50 text-emerald-700',
  revoked: 'bg-rose-50 text-rose-700',
  unauthorized: 'bg-slate-100 text-slate-600',
};

export function AuthCard({ state, busy, onSwitch }: { state: AuthState; busy: boolean; onSwitch: () => void }) {
  const { t } = useTranslation('tenant');
  const authorized = state === 'authorized';
  return (
    <section className="space-y-3 rounded-lg border p-4" data-testid="quota-auth-card">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <p className="text-xs text-slate-500">{t('quotaTab.auth.cardLabel')}</p>
          <p className="flex flex-wrap items-center gap-2 whitespace-nowrap text-sm font-medium text-slate-900">
            {t('quotaTab.auth.title')}
            <span className={`rounded-full px-2 py-0.5 text-xs ${BADGE[state]}`} data-testid="quota-auth-status" data-state={state}>
              {t(`quotaTab.auth.status.${state}`)}
            </span>
          </p>
        </div>
        <button type="button" className={buttonVariants({ size: 'sm', variant: authorized ? 'outline' : 'default' })} disabled={busy} onClick={onSwitch} data-testid="quota-auth-switch">
          {t(authorized ? 'quotaTab.auth.actions.revoke' : 'quotaTab.auth.actions.reauthorize')}
        </button>
      </header>
      {authorized ? (
        <p className="text-xs text-slate-500">{t('quotaTab.auth.authorizedDescription')}</p>
      ) : (
        <div className="space-y-2 rounded-md bg-amber-50 p-3 text-xs text-amber-800" data-testid="quota-auth-warning">
          <p>{t('quotaTab.auth.unauthorizedDescription')}</p>
          <div className="rounded border border-amber-200 bg-white p-2">
            <p className="font-medium">{t('quotaTab.auth.booked.label')}</p>
            <p>{t('quotaTab.auth.booked.title')}</p>
            <p className="text-slate-500">{t('quotaTab.auth.booked.description')}</p>
            <p className="mt-1 flex gap-4">
              <span>{0} {t('quotaTab.auth.booked.pendingCount')}</span>
              <span>{0} {t('quotaTab.auth.booked.points')}</span>
            </p>
          </div>
        </div>
      )}
    </section>
  );
}
