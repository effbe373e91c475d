// "我的機器人": the team's robots with their attachment state. While a payment is pending somewhere the
// cards are redrawn every second so the countdowns run.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { cn } from '@/ui/cn';
import { buttonVariants } from '@/ui/button';
import { BADGE_CLASS, MyRobotCard, type RobotPurchaseActions } from './MyRobotCard';
import { robotCard, type CardState, type MyRobot } from './robot-card-rules';
import type { RobotSettings } from './robot-settings-rules';

const COUNTDOWN_TICK_MS = 1000;
const LEGEND: CardState[] = ['available', 'current', 'occupied', 'pending', 'expired'];

interface Props {
  robots: MyRobot[] | null;
  settings: RobotSettings;
  serviceNumberId: string;
  busyId: string | null;
  onAttach(robot: MyRobot): void;
  onUnbind(): void;
  onRename(robot: MyRobot, name: string): Promise<boolean>;
  onDelete(robot: MyRobot): void;
  purchase: RobotPurchaseActions;
  onBuy(): void;
}

export function MyRobotsView({ robots, settings, serviceNumberId, busyId, onAttach, onUnbind, onRename, onDelete, purchase, onBuy }: Props) {
  const { t } = useTranslation('tenant');
  const p = (key: string, values?: Record<string, unknown>) => t(`robotSettingsPanel.${key}`, values);
  const [now, setNow] = useState(() => Date.now());
  const counting = (robots ?? []).some((r) => robotCard(r, settings, serviceNumberId, now).showsPayment);

  useEffect(() => {
    if (!counting) return;
    const timer = window.setInterval(() => setNow(Date.now()), COUNTDOWN_TICK_MS);
    return () => window.clearInterval(timer);
  }, [counting]);

  if (robots === null) return <p className="text-sm text-slate-500">{p('status.loading')}</p>;
  return (
    <section className="grid gap-3" data-testid="robot-my-robots">
      <div>
        <h4 className="text-sm font-semibold text-slate-700">{p('myRobots.title')}</h4>
        <p className="text-xs text-slate-500">{p('myRobots.description', { count: robots.length })}</p>
      </div>
      <div className="flex flex-wrap items-center gap-2 text-xs text-slate-500" title={p('myRobots.legendTitle')}>
        {p('myRobots.legendLabel')}
        {LEGEND.map((state) => (
          <span key={state} className={cn('rounded-full px-2 py-0.5', BADGE_CLASS[state])}>{p(`robotCard.badges.${state}`)}</span>
        ))}
      </div>
      {robots.length === 0 ? <p className="text-sm text-slate-500">{p('myRobots.empty')}</p> : null}
      <ul className="grid gap-2">
        {robots.map((robot) => (
          <MyRobotCard
            key={robot.id}
            robot={robot}
            settings={settings}
            serviceNumberId={serviceNumberId}
            now={now}
            busy={busyId !== null}
            onAttach={() => onAttach(robot)}
            onUnbind={onUnbind}
            onRename={(name) => onRename(robot, name)}
            onDelete={() => onDelete(robot)}
            purchase={purchase}
          />
        ))}
      </ul>
      <div>
        <button type="button" className={buttonVariants({ size: 'sm' })} onClick={onBuy} data-testid="robot-buy">
          {t('robotSettingsPanel.robotActions.buyNew')}
        </button>
      </div>
    </section>
  );
}
