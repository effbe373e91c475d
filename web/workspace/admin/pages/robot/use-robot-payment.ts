// Paying a robot order: the payer in the points pool (kept once known), opening the payment frame for an
// order (a pending one of a listed robot, or one just created), and what the payment's result does.
import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { failureText } from '../../admin-calls';
import type { OpenPayment } from '../payment/PaymentFrameDialog';
import { frameAddressOf, isPaidOrder, waitsForPayment, type OrderAnswer, type PaymentResult } from '../payment/payment-rules';
import { readPoints } from '../payment/payment-data';
import { purchaseData } from './purchase-data';
import { paymentSucceeded } from './purchase-rules';
import { paymentOf, type MyRobot } from './robot-card-rules';

const textOf = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

export function useRobotPayment(onSettled: (paid: boolean) => void) {
  const { t } = useTranslation('tenant');
  const e = (key: string) => t(`robotSettingsPanel.payment.${key}`);
  const [payment, setPayment] = useState<OpenPayment | null>(null);
  const [payingId, setPayingId] = useState<string | null>(null);
  const payer = useRef('');

  /** The payer, read from the points when not known yet; empty when the backend has none. */
  const payerId = useCallback(async (refresh = false) => {
    if (refresh || !payer.current) payer.current = (await readPoints()).teravoTenantId;
    return payer.current;
  }, []);
  const rememberPayer = useCallback((id: string) => {
    if (id) payer.current = id;
  }, []);

  const show = (orderId: string, url: unknown): boolean => {
    const address = frameAddressOf(url, window.location.origin);
    if (!address) {
      toast.warning(e('payUrlMissing'));
      return false;
    }
    setPayment({ orderId, url: address });
    return true;
  };

  /** "立即支付" on a robot's card: its pending order, paid in the frame while it is still payable. */
  const payPending = async (robot: MyRobot) => {
    if (!paymentOf(robot, Date.now()).payable) return void toast.warning(e('timedOut'));
    const orderId = robot.order?.latestOrderId ?? '';
    if (!orderId) return void toast.warning(e('orderIncomplete'));
    setPayingId(robot.id);
    try {
      const teravoTenantId = await payerId();
      if (!teravoTenantId) return void toast.warning(e('payerMissing'));
      const answer = await purchaseData.payOrder(orderId, teravoTenantId);
      show(orderId, textOf(answer.payUrl) || robot.order?.payUrl);
    } catch (failure) {
      toast.error(failureText(failure, e('payFailed')));
    } finally {
      setPayingId(null);
    }
  };

  /** A created order: its address when it came along, else asked for while it still waits for its payment. */
  const payCreated = async (answer: OrderAnswer, teravoTenantId: string): Promise<void> => {
    const orderId = textOf(answer.orderId);
    if (textOf(answer.payUrl)) {
      if (!orderId) return void toast.warning(e('createdIncomplete'));
      show(orderId, answer.payUrl);
      return;
    }
    if (orderId && waitsForPayment(answer)) {
      const paid = await purchaseData.payOrder(orderId, teravoTenantId);
      show(orderId, paid.payUrl);
      return;
    }
    // A free package is settled at once: nothing to pay, the robot is there.
    if (isPaidOrder(answer)) finish({ orderId, status: 'success' });
  };

  const finish = (result: PaymentResult) => {
    setPayment(null);
    if (paymentSucceeded(result.status)) toast.success(t('robotSettingsPanel.payment.success'));
    else toast.error(t('robotSettingsPanel.payment.status.failed'));
    onSettled(paymentSucceeded(result.status));
  };

  return { payment, payingId, payerId, rememberPayer, payPending, payCreated, finish, close: () => setPayment(null) };
}
