// One robot of "我的機器人": its badge and primary action, the payment countdown and "立即支付" while one is
// pending, its order history, renewal, renaming (inline) and deleting (only once its payment window ran out).
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import { countdownText, paymentOf, robotCard, type CardState, type MyRobot } from './robot-card-rules';
import { dateText, robotTypeLabel, type RobotSettings } from './robot-settings-rules';

export const BADGE_CLASS: Record<CardState, string> = {
  available: 'bg-emerald-50 text-emerald-700',
  current: 'bg-sky-50 text-sky-700',
  occupied: 'bg-amber-50 text-amber-700',
  pending: 'bg-orange-50 text-orange-700',
  expired: 'bg-slate-100 text-slate-500',
  invalid: 'bg-red-50 text-red-700',
};
const ACTION_KEY: Record<CardState, string> = { available: 'attach', current: 'current', occupied: 'occupied', pending: 'pending', expired: 'disabled', invalid: 'disabled' };

interface Props {
  robot: MyRobot;
  settings: RobotSettings;
  serviceNumberId: string;
  now: number;
  busy: boolean;
  onAttach(): void;
  onUnbind(): void;
  onRename(name: string): Promise<boolean>;
  onDelete(): void;
  purchase: RobotPurchaseActions;
}

/** What a robot card starts of the purchase views. */
export interface RobotPurchaseActions {
  /** The robot whose pending order is being paid. */
  payingId: string | null;
  onPay(robot: MyRobot): void;
  onHistory(robot: MyRobot): void;
  onRenew(robot: MyRobot): void;
}

export function MyRobotCard({ robot, settings, serviceNumberId, now, busy, onAttach, onUnbind, onRename, onDelete, purchase }: Props) {
  const { t } = useTranslation('tenant');
  const p = (key: string, values?: Record<string, unknown>) => t(`robotSettingsPanel.${key}`, values);
  const [renaming, setRenaming] = useState<string | null>(null);
  // The delete button says it is deleting while its own request runs; any end of the work clears that.
  const [deleting, setDeleting] = useState(false);
  useEffect(() => {
    if (!busy) setDeleting(false);
  }, [busy]);
  const card = robotCard(robot, settings, serviceNumberId, now);
  const payment = paymentOf(robot, now);
  const type = robotTypeLabel(robot.type);
  const name = robot.name || robot.robotId || robot.id;
  const deletable = card.state !== 'current' && payment.timedOut;

  const primary =
    card.state === 'current' ? (
      <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={busy} onClick={onUnbind} data-testid="robot-card-unbind">
        {p('actions.unbind')}
      </button>
    ) : (
      <button type="button" className={buttonVariants({ size: 'sm' })} disabled={busy || card.state !== 'available'} onClick={onAttach} aria-label={card.state === 'available' ? p('robotCard.selectRobot', { name }) : undefined} data-testid="robot-card-attach">
        {p(`robotCard.actions.${ACTION_KEY[card.state]}`)}
      </button>
    );

  return (
    <li className="grid gap-2 rounded-lg border p-3" data-testid="robot-card" data-robot-id={robot.id} data-state={card.state}>
      <div className="flex flex-wrap items-center gap-2">
        {renaming === null ? (
          <span className="font-semibold text-slate-900" data-testid="robot-card-name">{name}</span>
        ) : (
          <span className="flex items-center gap-1">
            <input className="rounded-md border px-2 py-1 text-sm" value={renaming} autoFocus onChange={(e) => setRenaming(e.target.value)} data-testid="robot-card-rename-input" />
            <button
              type="button"
              className={buttonVariants({ size: 'sm' })}
              disabled={busy || !renaming.trim()}
              onClick={() => void onRename(renaming.trim()).then((done) => done && setRenaming(null))}
              data-testid="robot-card-rename-confirm"
            >
              {p('robotActions.confirmRename')}
            </button>
            <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={() => setRenaming(null)}>
              {p('robotActions.cancelRename')}
            </button>
          </span>
        )}
        <span className="text-xs text-slate-500">{'key' in type ? t(type.key) : type.raw}</span>
        <span className={cn('rounded-full px-2 py-0.5 text-xs', BADGE_CLASS[card.state])} data-testid="robot-card-badge">{p(`robotCard.badges.${card.state}`)}</span>
        {card.occupiedBy ? <span className="rounded-full bg-slate-100 px-2 py-0.5 text-xs text-slate-600">{card.occupiedBy}</span> : null}
      </div>
      {card.showsPayment ? (
        <p className="text-xs text-orange-700" data-testid="robot-card-countdown">
          {p('robotCard.pendingCountdown')} {payment.remaining === null ? '-' : countdownText(payment.remaining) ?? p('robotCard.timeout')}
        </p>
      ) : null}
      <p className="text-xs text-slate-500">{p('robotCard.expireTime', { value: dateText(robot.expireTime) })}</p>
      <div className="flex flex-wrap gap-2">
        {primary}
        {card.showsPayment ? (
          <button type="button" className={buttonVariants({ size: 'sm' })} disabled={busy || purchase.payingId !== null || !payment.payable} onClick={() => purchase.onPay(robot)} data-testid="robot-card-pay">
            {t(purchase.payingId === robot.id ? 'robotSettingsPanel.robotActions.payLoading' : 'robotSettingsPanel.robotActions.payNow')}
          </button>
        ) : null}
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={() => purchase.onHistory(robot)} data-testid="robot-card-history">
          {t('robotSettingsPanel.actions.packageHistory')}
        </button>
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={busy} onClick={() => purchase.onRenew(robot)} data-testid="robot-card-renew">
          {t('robotSettingsPanel.robotActions.renew')}
        </button>
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={busy || renaming !== null} onClick={() => setRenaming(robot.name)} data-testid="robot-card-rename">
          {p('robotActions.rename')}
        </button>
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={busy || !deletable} onClick={() => { setDeleting(true); onDelete(); }} data-testid="robot-card-delete">
          {p(deleting && busy ? 'robotActions.deleteLoading' : 'robotActions.delete')}
        </button>
      </div>
    </li>
  );
}
