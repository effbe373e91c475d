// The team's robots as the "my robots" list shows them: read from the list answer, whether a payment is
// still pending (and for how long), and each card's badge and primary action.
import { isObj, num, text, trimmed, type Obj } from '@/utilities/values';
import { isStoppedStatus, type RobotSettings } from './robot-settings-rules';

export interface MyRobot {
  id: string;
  robotId: string;
  robotServiceId: string;
  robotSubId: string;
  name: string;
  status: string;
  type: string;
  expireTime: number | null;
  binding: { id: string; name: string; status: string } | null;
  order: { needPay: boolean; paymentStatus: string; latestOrderId: string; latestStatus: string; payUrl: string; payExpireTime: number | null; payStartTime: number | null; reserveTimeoutSeconds: number | null } | null;
}

/** A number above 0, else null (a missing time or count). */
export const positive = (value: unknown): number | null => {
  const n = num(value);
  return n !== undefined && n > 0 ? n : null;
};

export function myRobotOf(raw: unknown): MyRobot | null {
  if (!isObj(raw)) return null;
  const id = trimmed(raw.id);
  if (!id) return null;
  const binding: Obj | null = isObj(raw.bindingServiceNumber) ? raw.bindingServiceNumber : null;
  const order: Obj | null = isObj(raw.order) ? raw.order : null;
  const latest: Obj = order && isObj(order.latest) ? order.latest : {};
  return {
    id,
    robotId: trimmed(raw.robotId) ?? '',
    robotServiceId: trimmed(raw.robotServiceId) ?? '',
    robotSubId: trimmed(raw.robotSubId) ?? '',
    name: text(raw.name) ?? '',
    status: text(raw.status) ?? '',
    type: text(raw.identityType) ?? text(raw.type) ?? '',
    expireTime: positive(raw.expireTime),
    binding: binding ? { id: trimmed(binding.id) ?? '', name: text(binding.name) ?? '', status: text(binding.status) ?? '' } : null,
    order: order
      ? {
          needPay: order.needPay === true,
          paymentStatus: text(order.paymentStatus) ?? '',
          latestOrderId: trimmed(latest.orderId) ?? '',
          latestStatus: text(latest.status) ?? '',
          payUrl: trimmed(latest.payUrl) ?? '',
          payExpireTime: positive(latest.payExpireTime),
          payStartTime: positive(latest.payStartTime),
          reserveTimeoutSeconds: positive(latest.reserveTimeoutSeconds),
        }
      : null,
  };
}

const UNPAID = ['unpaid', 'pending', 'created'];
const CLOSED = ['failed', 'canceled', 'cancelled', 'expired', 'closed', 'replaced'];
const is = (value: string, list: string[]) => list.includes(value.trim().toLowerCase());

export interface Payment {
  /** The robot waits for a payment. */
  pending: boolean;
  deadline: number | null;
  remaining: number | null;
  timedOut: boolean;
  payable: boolean;
}

export function paymentOf(robot: MyRobot, now: number): Payment {
  const o = robot.order;
  const pending = !!o && (o.needPay || is(o.paymentStatus, UNPAID) || is(o.latestStatus, UNPAID)) || is(robot.status, UNPAID);
  const deadline = o?.payExpireTime ?? (o?.payStartTime && o.reserveTimeoutSeconds ? o.payStartTime + o.reserveTimeoutSeconds * 1000 : null);
  const remaining = deadline === null ? null : Math.max(0, deadline - now);
  const status = o?.latestStatus || o?.paymentStatus || robot.status;
  return {
    pending,
    deadline,
    remaining,
    timedOut: remaining === 0,
    payable: remaining !== null ? remaining > 0 : !is(status, CLOSED),
  };
}

/** A pending payment's countdown: h:mm:ss, or mm:ss under an hour; null once it ran out. */
export function countdownText(remaining: number): string | null {
  if (remaining <= 0) return null;
  const total = Math.floor(remaining / 1000);
  const two = (n: number) => String(n).padStart(2, '0');
  const [h, m, s] = [Math.floor(total / 3600), Math.floor((total % 3600) / 60), total % 60];
  return h > 0 ? `${two(h)}:${two(m)}:${two(s)}` : `${two(m)}:${two(s)}`;
}

export type CardState = 'current' | 'available' | 'occupied' | 'pending' | 'invalid' | 'expired';

export interface Card {
  state: CardState;
  /** Whether the pending payment is shown on the card. */
  showsPayment: boolean;
  /** The other service number holding the robot. */
  occupiedBy?: string;
}

const BOUND = ['bound', 'occupied', 'used', 'using', 'linked'];
const boundWord = (status: string) => BOUND.some((word) => status.toLowerCase().includes(word));

export function robotCard(robot: MyRobot, settings: RobotSettings, serviceNumberId: string, now: number): Card {
  const payment = paymentOf(robot, now);
  const showsPayment = payment.pending || payment.timedOut || (robot.status.toLowerCase().includes('expired') && payment.deadline !== null);
  const card = (state: CardState, occupiedBy?: string): Card => ({ state, showsPayment, ...(occupiedBy !== undefined ? { occupiedBy } : {}) });
  if (settings.useRobot && settings.robotId && robot.robotId === settings.robotId.trim()) return card('current');
  if (!robot.robotServiceId) return card('invalid');
  if (showsPayment) return card(payment.timedOut || !payment.payable ? 'expired' : 'pending');
  if (robot.expireTime !== null && robot.expireTime < now) return card('expired');
  if (isStoppedStatus(robot.status)) return card('expired');
  const b = robot.binding;
  if (b && ((b.id && b.id !== serviceNumberId) || (!b.id && is(b.status, ['occupied', 'bound', 'using', 'used', 'linked'])))) return card('occupied', b.name);
  if (boundWord(robot.status)) return card('occupied');
  return card('available');
}
