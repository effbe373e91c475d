// The payment service's page in a sandboxed frame: it may run its scripts and send its forms, never navigate
// the workspace's window or open others. While it is shown, the payment's result is the one window message
// from the payment origin for this very order; anything else that arrives is ignored.
import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';
import { appConfig } from '@/transport/appConfig';
import { paymentOriginOf, paymentResultOf, type OrderType, type PaymentResult } from './payment-rules';

/** Scripts and forms only: no top navigation, no pop-ups. The page keeps its own origin, never the workspace's. */
export const PAYMENT_FRAME_SANDBOX = 'allow-scripts allow-forms allow-same-origin';

export interface OpenPayment {
  orderId: string;
  /** An address already checked with `frameAddressOf`. */
  url: string;
}

interface Props {
  payment: OpenPayment | null;
  orderType: OrderType;
  title: string;
  description: string;
  onFinished(result: PaymentResult): void;
  onClose(): void;
}

export function PaymentFrameDialog({ payment, orderType, title, description, onFinished, onClose }: Props) {
  const { t } = useTranslation('tenant');
  const finished = useRef(onFinished);
  finished.current = onFinished;
  const orderId = payment?.orderId ?? '';

  useEffect(() => {
    if (!orderId) return;
    const origin = paymentOriginOf(appConfig.bffBaseUrl);
    const listen = (event: MessageEvent) => {
      const result = paymentResultOf(event.origin, event.data, { origin, orderType, orderId });
      if (result) finished.current(result);
    };
    window.addEventListener('message', listen);
    return () => window.removeEventListener('message', listen);
  }, [orderId, orderType]);

  return (
    <Dialog.Root open={payment !== null} onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn('fixed inset-0 bg-black/40', layer.dialog)} />
        <Dialog.Content
          className={cn(layer.dialog, 'fixed left-1/2 top-1/2 flex w-[640px] max-w-[94vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 rounded-xl bg-white p-5 shadow-xl')}
          data-testid="payment-dialog"
          data-order-id={orderId}
        >
          <Dialog.Title className="text-base font-semibold text-slate-900">{title}</Dialog.Title>
          <Dialog.Description className="text-sm text-slate-500">{description}</Dialog.Description>
          {payment ? (
            <iframe title={title} src={payment.url} sandbox={PAYMENT_FRAME_SANDBOX} referrerPolicy="no-referrer" className="h-[440px] max-h-[60vh] w-full rounded-md border" data-testid="payment-frame" />
          ) : null}
          <div className="flex justify-end">
            <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={onClose} data-testid="payment-dialog-close">
              {t('robotSettingsPanel.payment.close')}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
