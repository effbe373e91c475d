// The Facebook or Instagram binding: ready → waiting (the authorisation page open in the browser, the
// session polled) → binding the first account chosen there → closed; a failure shows why and goes back.
// Closing the dialog, "取消綁定" or leaving the tab aborts the run without a message.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { openExternally } from '@/utilities/open-path';
import { buttonVariants } from '@/ui/button';
import { DialogButtons, FrameDialog } from '@/workspace/frame/FrameDialog';
import { adminCall, failureText } from '../../admin-calls';
import type { BindDialogProps } from './LineBindDialog';
import { abortableSleep, MetaCancelled, MetaFailure, runMetaAuthorisation, type MetaAccount, type MetaChannel, type MetaFailureReason } from './meta-authorisation';

const META_ERRORS: Record<MetaFailureReason, string> = {
  missingServiceNumber: 'channelsTab.errors.missingServiceNumber',
  noAccounts: 'channelsTab.errors.metaAccountMissing',
  failed: 'channelsTab.errors.metaFailed',
  expired: 'channelsTab.errors.metaExpired',
  timeout: 'channelsTab.errors.metaTimeout',
  open: 'channelsTab.errors.openFailed',
};

type Step = { name: 'ready' | 'waiting' | 'binding' } | { name: 'failed'; message: string };

function bindRequest(channel: MetaChannel, serviceNumberId: string, account: MetaAccount): [string, Record<string, unknown>] {
  const common = { code: account.id, accessToken: account.accessToken, name: account.name, pictureUrl: account.pictureUrl, serviceNumberId };
  if (channel === 'facebook') return ['bindFacebookChannel', { serviceNumberId, channelType: 'Facebook', facebookDto: common }];
  const instagramDto = { ...common, groupCode: account.groupCode ?? '', groupName: account.groupName ?? '' };
  return ['bindInstagramChannel', { serviceNumberId, channelType: 'Instagram', instagramDto }];
}

export function MetaBindDialog({ card, team, onBusy, onClose, onDone }: BindDialogProps) {
  const { t } = useTranslation('tenant');
  const channel = card.key as MetaChannel;
  const [step, setStep] = useState<Step>({ name: 'ready' });
  const run = useRef<AbortController | null>(null);

  // Leaving the tab (or the dialog going away) stops a running authorisation.
  useEffect(() => () => run.current?.abort(), []);

  const cancel = () => {
    run.current?.abort();
    onClose();
  };

  const start = async () => {
    const abort = new AbortController();
    run.current = abort;
    setStep({ name: 'waiting' });
    onBusy(true);
    try {
      const accounts = await runMetaAuthorisation(channel, team.serviceNumberId, abort.signal, {
        create: (request) => adminCall('createMetaOAuthSession', request),
        poll: (request) => adminCall('pollMetaOAuthSession', request),
        open: openExternally,
        sleep: abortableSleep(abort.signal),
        now: () => Date.now(),
      });
      setStep({ name: 'binding' });
      const [name, request] = bindRequest(channel, team.serviceNumberId, accounts[0]);
      const bound = await adminCall(name, request);
      if (abort.signal.aborted) return;
      if (bound === false) throw new Error('');
      toast.success(t('channelsTab.toast.bindSuccess'));
      onDone();
    } catch (error) {
      if (error instanceof MetaCancelled || abort.signal.aborted) return;
      console.warn('[Tenant] Meta binding failed', error);
      const message = error instanceof MetaFailure ? error.detail || t(META_ERRORS[error.reason]) : failureText(error, t('channelsTab.errors.bindFailed'));
      setStep({ name: 'failed', message });
    } finally {
      if (run.current === abort) run.current = null;
      onBusy(false);
    }
  };

  const view = {
    ready: { title: t('channelsTab.meta.readyTitle', { channel: card.provider }), text: t('channelsTab.meta.readyDescription'), status: t('channelsTab.meta.readyStatus') },
    waiting: { title: t('channelsTab.meta.waitingTitle', { channel: card.provider }), text: t('channelsTab.meta.waitingDescription'), status: '' },
    binding: { title: t('channelsTab.meta.bindingTitle'), text: t('channelsTab.meta.bindingDescription'), status: t('channelsTab.meta.bindingStatus') },
    failed: { title: t('channelsTab.meta.failedTitle', { channel: card.provider }), text: t('channelsTab.meta.failedDescription'), status: step.name === 'failed' ? step.message : '' },
  }[step.name];

  return (
    <FrameDialog open onOpenChange={(open) => !open && cancel()} title={view.title} description={view.text} testId="tenant-channel-meta-dialog">
      <div data-step={step.name} data-testid="tenant-channel-meta-step">
        {view.status ? (
          <p className={step.name === 'failed' ? 'text-sm text-red-600' : 'text-sm text-slate-500'} role={step.name === 'failed' ? 'alert' : 'status'} data-testid="tenant-channel-meta-status">
            {view.status}
          </p>
        ) : null}
      </div>
      <DialogButtons>
        {step.name === 'ready' ? (
          <>
            <button type="button" className={buttonVariants({ variant: 'outline' })} onClick={cancel}>{t('channelsTab.actions.cancel')}</button>
            <button type="button" className={buttonVariants()} onClick={() => void start()} data-testid="tenant-channel-meta-open">{t('channelsTab.actions.openBrowser')}</button>
          </>
        ) : null}
        {step.name === 'waiting' || step.name === 'binding' ? (
          <button type="button" className={buttonVariants({ variant: 'outline' })} onClick={cancel} data-testid="tenant-channel-meta-stop">{t('channelsTab.actions.cancelBind')}</button>
        ) : null}
        {step.name === 'failed' ? (
          <button type="button" className={buttonVariants()} onClick={() => setStep({ name: 'ready' })} data-testid="tenant-channel-meta-back">{t('channelsTab.actions.backToSettings')}</button>
        ) : null}
      </DialogButtons>
    </FrameDialog>
  );
}
