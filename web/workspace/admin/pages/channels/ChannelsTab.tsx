// "社群通訊串接": the team's four messaging channels as cards, each bound with its credentials (LINE) or
// through the Meta authorisation in the system's browser (Facebook, Instagram), and unbound. The states
// are read again after every bind and unbind; what shows is always the backend's answer.
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import type { AdminPageProps } from '../../admin-page-props';
import { adminCall, failureText } from '../../admin-calls';
import { PageHeader } from '../PageHeader';
import { boundDetail, boundInfo, CHANNEL_CARDS, cardDisabled, channelStatesOf, connectedCount, NO_CHANNELS, type ChannelCard, type ChannelStates } from './channel-rules';
import { LineBindDialog } from './LineBindDialog';
import { MetaBindDialog } from './MetaBindDialog';
import { UnbindDialog } from './UnbindDialog';
import { CARD_COLUMNS, FIGURE_COLUMNS } from '../columns';

type Dialog = { kind: 'bind' | 'unbind'; card: ChannelCard } | null;

export function ChannelsTab({ team }: AdminPageProps) {
  const { t } = useTranslation('tenant');
  const [states, setStates] = useState<ChannelStates>(NO_CHANNELS);
  const [loading, setLoading] = useState(false);
  const [busy, setBusy] = useState(false);
  const [dialog, setDialog] = useState<Dialog>(null);

  const reload = useCallback(async () => {
    if (!team.tenantId) return;
    setLoading(true);
    try {
      setStates(channelStatesOf(await adminCall('getPersonalTenantChannelList', team.tenantId)));
    } catch (error) {
      console.warn('[Tenant] channel states failed', error);
      toast.error(failureText(error, t('channelsTab.errors.loadFailed')));
      setStates(NO_CHANNELS);
    } finally {
      setLoading(false);
    }
  }, [team.tenantId, t]);

  useEffect(() => {
    void reload();
  }, [reload]);

  const done = () => {
    setDialog(null);
    void reload();
  };
  const connected = connectedCount(states);
  const total = CHANNEL_CARDS.length;

  return (
    <div className="space-y-4 p-4" data-testid="tenant-channels-tab">
      <PageHeader eyebrow={t('channelsTab.hero.eyebrow')} title={t('channelsTab.hero.title')} description={t('channelsTab.hero.description')}>
        <span className="shrink-0 rounded-full bg-slate-100 px-2 py-0.5 text-xs text-slate-600" data-testid="tenant-channels-badge">
          {loading ? t('channelsTab.status.loading') : t('channelsTab.status.connectedCount', { connected, total })}
        </span>
      </PageHeader>
      <dl className={cn(FIGURE_COLUMNS, 'gap-2 text-sm')}>
        <Stat label={t('channelsTab.stats.connected')} value={`${connected}/${total}`} />
        <Stat label={t('channelsTab.stats.pending')} value={connected < total ? t('channelsTab.stats.pendingCount', { count: total - connected }) : t('channelsTab.stats.allDone')} />
        <Stat label={t('channelsTab.stats.currentTenant')} value={team.tenantName || t('channelsTab.stats.noTenant')} testId="tenant-channels-team-name" />
      </dl>
      <div className={cn(CARD_COLUMNS, 'gap-3')}>
        {CHANNEL_CARDS.map((card) => (
          <ChannelCardView key={card.id} card={card} states={states} busy={busy || loading} onAct={(kind) => setDialog({ kind, card })} />
        ))}
      </div>
      {dialog?.kind === 'bind' && dialog.card.binding === 'credentials' ? (
        <LineBindDialog card={dialog.card} team={team} onBusy={setBusy} onClose={() => setDialog(null)} onDone={done} />
      ) : null}
      {dialog?.kind === 'bind' && dialog.card.binding === 'meta' ? (
        <MetaBindDialog card={dialog.card} team={team} onBusy={setBusy} onClose={() => setDialog(null)} onDone={done} />
      ) : null}
      {dialog?.kind === 'unbind' ? (
        <UnbindDialog card={dialog.card} team={team} states={states} onBusy={setBusy} onClose={() => setDialog(null)} onDone={done} onLineUnbound={() => setStates((s) => ({ ...s, line: null }))} />
      ) : null}
    </div>
  );
}

function Stat({ label, value, testId }: { label: string; value: string; testId?: string }) {
  return (
    <div className="rounded-lg border p-2">
      <dt className="text-xs text-slate-500">{label}</dt>
      <dd className="truncate font-medium text-slate-900" data-testid={testId}>{value}</dd>
    </div>
  );
}

function ChannelCardView({ card, states, busy, onAct }: { card: ChannelCard; states: ChannelStates; busy: boolean; onAct(kind: 'bind' | 'unbind'): void }) {
  const { t } = useTranslation('tenant');
  const state = states[card.key];
  const disabled = cardDisabled(card, states);
  return (
    <section className="overflow-hidden rounded-xl border" data-testid={`tenant-channel-${card.id}`} data-bound={state ? 'true' : 'false'}>
      <div className="p-3 text-white" style={{ background: `linear-gradient(135deg, ${card.gradient[0]}, ${card.gradient[1]})` }}>
        <span className="rounded bg-white/20 px-1.5 py-0.5 text-[11px]">{card.badge ?? t(`channelsTab.cards.${card.key}.badge`)}</span>
        <h4 className="mt-1 font-semibold">{card.title}</h4>
        <p className="text-xs opacity-90">{t(`channelsTab.cards.${card.key}.description`)}</p>
      </div>
      <div className="space-y-1 p-3 text-sm">
        <p className={cn('font-medium', state ? 'text-emerald-600' : 'text-slate-500')} data-testid={`tenant-channel-status-${card.id}`}>
          <span className="mr-1 text-xs font-normal text-slate-400">{t('channelsTab.cardLabels.currentStatus')}</span>
          {state ? t('channelsTab.status.connected') : t('channelsTab.status.notConnected')}
        </p>
        <p className="text-xs text-slate-500">
          {state ? boundDetail(state) ?? t('channelsTab.status.connectionCreated') : disabled ? t('channelsTab.cards.line.disabledHint') : t(`channelsTab.cards.${card.key}.guide`)}
        </p>
        <p className="text-xs text-slate-500">
          {t('channelsTab.cardLabels.bindingInfo')}{' '}{state ? boundInfo(state) ?? t('channelsTab.status.synced') : t('channelsTab.status.waitingAuthorization')}
        </p>
        <button
          type="button"
          className={cn(buttonVariants({ size: 'sm', variant: state ? 'outline' : 'default' }), 'mt-2 w-full')}
          disabled={busy || disabled}
          onClick={() => onAct(state ? 'unbind' : 'bind')}
          data-testid={`tenant-channel-action-${card.id}`}
        >
          {state ? t('channelsTab.actions.disconnect') : t('channelsTab.actions.connect')}
        </button>
      </div>
    </section>
  );
}
