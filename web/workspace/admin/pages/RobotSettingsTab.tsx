// "分身設定": the robot that serves the team's boss service number. The settings view edits the attached
// robot's switches, time-out and hand-over rules (sent on "保存"); the my-robots view attaches, renames and
// deletes the team's robots, pays their pending orders and opens their order history; the purchase view buys
// or renews one; the configuration view holds the attached robot's knowledge. Every change goes to the backend,
// and a refusal shows its message with the page left as it was.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { ConfirmDialog } from '@/workspace/search/ConfirmDialog';
import type { AdminPageProps } from '../admin-page-props';
import { failureText } from '../admin-calls';
import { FormSkeleton } from './FormSkeleton';
import { PageHeader } from './PageHeader';
import { PaymentFrameDialog } from './payment/PaymentFrameDialog';
import { MyRobotsView } from './robot/MyRobotsView';
import { RobotOrdersView, type OrdersTarget } from './robot/RobotOrdersView';
import { RobotPurchaseView } from './robot/RobotPurchaseView';
import { RobotKnowledgeView } from './robot/RobotKnowledgeView';
import { RobotSettingsForm } from './robot/RobotSettingsForm';
import type { MyRobot } from './robot/robot-card-rules';
import { robotSavePayload, robotSettingsOf, unboundSettings, type RobotSettings } from './robot/robot-settings-rules';
import { robotsData } from './robot/robots-data';
import { useRobotPayment } from './robot/use-robot-payment';
import { useSettingsSource } from './service/use-settings-source';

type View = 'settings' | 'changeRobot' | 'config' | 'purchaseRobot' | 'packages';

export function RobotSettingsTab({ team }: AdminPageProps) {
  const { t } = useTranslation('tenant');
  const p = (key: string) => t(`robotSettingsPanel.${key}`);
  const serviceNumberId = team.serviceNumberId;
  const [settings, setSettings] = useState<RobotSettings>(() => robotSettingsOf(null));
  const [loading, setLoading] = useState(true);
  const [view, setView] = useState<View>('settings');
  const [robots, setRobots] = useState<MyRobot[] | null>(null);
  const [trialUsed, setTrialUsed] = useState(false);
  const [renewing, setRenewing] = useState<MyRobot | null>(null);
  const [history, setHistory] = useState<{ target: OrdersTarget; from: 'list' | 'settings' } | null>(null);
  const [saving, setSaving] = useState(false);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [error, setError] = useState('');
  const [unbinding, setUnbinding] = useState(false);

  const loadRobots = useCallback(async () => {
    const listed = await robotsData.list().catch((failure: unknown) => {
      console.warn('[Tenant] robot list load failed', failure);
      return { robots: [], trialUsed: false };
    });
    setRobots(listed.robots);
    setTrialUsed(listed.trialUsed);
  }, []);

  const openMyRobots = useCallback(() => {
    setView('changeRobot');
    setRobots(null);
    void loadRobots();
  }, [loadRobots]);

  // A settled payment (or closing its frame by hand) shows the robots as they are now.
  const payment = useRobotPayment(() => {
    setRenewing(null);
    openMyRobots();
  });

  const source = useSettingsSource(team);
  useEffect(() => {
    if (!serviceNumberId) return;
    let live = true;
    setLoading(true);
    void robotsData
      .settings(source)
      .catch((failure: unknown) => {
        console.warn('[Tenant] robot settings load failed', failure);
        return robotSettingsOf(null);
      })
      .then((read) => {
        if (!live) return;
        setSettings(read);
        setLoading(false);
      });
    return () => {
      live = false;
    };
  }, [serviceNumberId, source]);

  const { robotId, robotServiceId } = settings;
  const knowledgeScope = useMemo(() => ({ robotId, robotServiceId, serviceNumberId }), [robotId, robotServiceId, serviceNumberId]);

  if (!serviceNumberId) return <p className="p-4 text-sm text-slate-500">{t('serviceSettings.errors.missingServiceNumber')}</p>;

  const scope = { tenantId: team.tenantId, serviceNumberId };
  /** Sends settings; they show only once the backend took them. */
  const store = async (next: RobotSettings): Promise<boolean> => {
    setError('');
    try {
      await robotsData.save(source, robotSavePayload(next, scope));
      setSettings(next);
      return true;
    } catch (failure) {
      console.warn('[Tenant] robot settings save failed', failure);
      setError(failureText(failure, t('serviceSettings.errors.saveFailed')));
      return false;
    }
  };

  const save = async () => {
    setSaving(true);
    await store(settings);
    setSaving(false);
  };

  const chooseRobot = () => {
    setError('');
    openMyRobots();
  };

  const purchase = (robot: MyRobot | null) => {
    setRenewing(robot);
    setView('purchaseRobot');
  };
  const showHistory = (target: OrdersTarget, from: 'list' | 'settings') => {
    setHistory({ target, from });
    setView('packages');
  };

  const attach = async (robot: MyRobot) => {
    setBusyId(robot.id);
    const next = { ...settings, robotName: robot.name, useRobot: true, robotServiceId: robot.robotServiceId, robotId: robot.robotId, robotSubId: robot.robotSubId, expireTime: robot.expireTime, status: robot.status };
    if (await store(next)) {
      setView('settings');
      void loadRobots();
    }
    setBusyId(null);
  };

  const unbind = async () => {
    if (await store(unboundSettings(settings))) {
      setUnbinding(false);
      if (view === 'changeRobot') await loadRobots();
    }
  };

  const rename = async (robot: MyRobot, name: string) => {
    setError('');
    setBusyId(robot.id);
    try {
      await robotsData.rename(robot.id, name);
      setRobots((list) => list?.map((r) => (r.id === robot.id ? { ...r, name } : r)) ?? null);
      if (robot.robotId && robot.robotId === settings.robotId) setSettings((s) => ({ ...s, robotName: name }));
      return true;
    } catch (failure) {
      setError(failureText(failure, t('serviceSettings.errors.saveFailed')));
      return false;
    } finally {
      setBusyId(null);
    }
  };

  const remove = async (robot: MyRobot) => {
    setError('');
    setBusyId(robot.id);
    try {
      await robotsData.remove(robot.id);
      await loadRobots();
    } catch (failure) {
      setError(failureText(failure, t('serviceSettings.errors.saveFailed')));
    } finally {
      setBusyId(null);
    }
  };

  const listed = robots?.find((r) => r.robotId && r.robotId === settings.robotId);
  return (
    <div className="robot-settings-panel space-y-4 p-4" data-testid="robot-settings-tab">
      <PageHeader title={p('hero.title')} description={<><span data-testid="robot-settings-service-number">{team.serviceNumberName || p('hero.serviceNumberFallback')}</span> {p('hero.description')}</>}>
        {view === 'settings' ? (
          <button type="button" className={buttonVariants({ size: 'sm' })} disabled={loading || saving} onClick={() => void save()} data-testid="robot-save">
            {saving ? p('actions.saving') : p('actions.save')}
          </button>
        ) : (
          <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={() => setView('settings')} data-testid="robot-back">
            {p('configPage.backLabel')}
          </button>
        )}
      </PageHeader>
      {error ? <p className="text-sm text-red-600" role="alert" data-testid="robot-error">{error}</p> : null}
      {view === 'settings' && loading ? (
        <FormSkeleton label={p('status.loading')} testId="robot-settings-loading" />
      ) : view === 'settings' ? (
        <RobotSettingsForm
          settings={settings}
          listed={listed}
          onChange={(patch) => {
            setError('');
            setSettings((s) => ({ ...s, ...patch }));
          }}
          onChooseRobot={chooseRobot}
          onConfigure={() => setView('config')}
          onHistory={() => showHistory({ id: '', robotId: settings.robotId, robotServiceId: settings.robotServiceId }, 'settings')}
          onUnbind={() => setUnbinding(true)}
        />
      ) : view === 'config' ? (
        <RobotKnowledgeView scope={knowledgeScope} />
      ) : view === 'purchaseRobot' ? (
        <RobotPurchaseView key={renewing?.id ?? 'new'} renewing={renewing} trialUsed={trialUsed} payerId={payment.payerId} rememberPayer={payment.rememberPayer} onOrdered={payment.payCreated} />
      ) : view === 'packages' && history ? (
        <RobotOrdersView target={history.target} from={history.from} onBack={() => (history.from === 'list' ? openMyRobots() : setView('settings'))} />
      ) : (
        <MyRobotsView
          robots={robots}
          settings={settings}
          serviceNumberId={serviceNumberId}
          busyId={busyId}
          onAttach={(robot) => void attach(robot)}
          onUnbind={() => setUnbinding(true)}
          onRename={rename}
          onDelete={(robot) => void remove(robot)}
          purchase={{
            payingId: payment.payingId,
            onPay: (robot) => void payment.payPending(robot),
            onHistory: (robot) => showHistory({ id: robot.id, robotId: robot.robotId, robotServiceId: robot.robotServiceId }, 'list'),
            onRenew: purchase,
          }}
          onBuy={() => purchase(null)}
        />
      )}
      <PaymentFrameDialog
        payment={payment.payment}
        orderType="robot"
        title={t('robotSettingsPanel.payment.title')}
        description={t('robotSettingsPanel.payment.description')}
        onFinished={payment.finish}
        onClose={() => {
          payment.close();
          if (view === 'changeRobot') void loadRobots();
        }}
      />
      <ConfirmDialog
        open={unbinding}
        onOpenChange={(open) => !open && setUnbinding(false)}
        title={p('actions.unbind')}
        description={settings.robotName || settings.robotId}
        cancelLabel={t('common:actions.cancel')}
        confirmLabel={p('actions.unbind')}
        busyLabel={p('status.processing')}
        onConfirm={unbind}
      />
    </div>
  );
}
