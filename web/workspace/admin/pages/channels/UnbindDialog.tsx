// "解除綁定": one confirmation, except for LINE Login while LINE OA is still bound: LINE OA is unbound
// first (its own confirmation), then the same dialog asks for LINE Login.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { buttonVariants } from '@/ui/button';
import { DialogButtons, FrameDialog } from '@/workspace/frame/FrameDialog';
import { adminCall, failureText } from '../../admin-calls';
import type { ChannelKey, ChannelStates } from './channel-rules';
import type { BindDialogProps } from './LineBindDialog';

const UNBIND_CALLS: Record<ChannelKey, string> = {
  lineLogin: 'unbindLineLoginChannel',
  line: 'unbindLineChannel',
  facebook: 'unbindFacebookChannel',
  instagram: 'unbindInstagramChannel',
};

export function UnbindDialog({ card, team, states, onBusy, onClose, onDone, onLineUnbound }: BindDialogProps & { states: ChannelStates; onLineUnbound(): void }) {
  const { t } = useTranslation('tenant');
  const [lineFirst, setLineFirst] = useState(card.key === 'lineLogin' && !!states.line);
  const [working, setWorking] = useState(false);

  const unbind = async (key: ChannelKey) => {
    // LINE Login belongs to the official service number; the other channels to the boss service number.
    const serviceNumberId = key === 'lineLogin' ? team.officialServiceNumberId : team.serviceNumberId;
    if ((await adminCall(UNBIND_CALLS[key], serviceNumberId)) === false) throw new Error('');
  };

  const confirm = async () => {
    setWorking(true);
    onBusy(true);
    try {
      if (lineFirst) {
        await unbind('line');
        onLineUnbound();
        setLineFirst(false);
        return;
      }
      await unbind(card.key);
      toast.success(t('channelsTab.toast.unbindSuccess'));
      onDone();
    } catch (error) {
      console.warn('[Tenant] unbind channel failed', error);
      toast.error(failureText(error, t('channelsTab.errors.unbindFailed')));
    } finally {
      setWorking(false);
      onBusy(false);
    }
  };

  const isLogin = card.key === 'lineLogin';
  const title = lineFirst ? t('channelsTab.unbind.lineLoginWarningTitle') : isLogin ? t('channelsTab.unbind.lineLoginTitle') : t('channelsTab.unbind.title');
  const text = lineFirst ? t('channelsTab.unbind.lineLoginWarningDescription') : isLogin ? t('channelsTab.unbind.lineLoginDescription') : t('channelsTab.unbind.description');
  const action = lineFirst ? t('channelsTab.unbind.confirmLine') : isLogin ? t('channelsTab.unbind.confirmLineLogin') : t('channelsTab.unbind.confirm');

  return (
    <FrameDialog open onOpenChange={(open) => !open && !working && onClose()} title={title} description={text} testId="tenant-channel-unbind-dialog">
      <div data-step={lineFirst ? 'line-first' : 'confirm'} data-testid="tenant-channel-unbind-step">
        {lineFirst ? <p className="text-xs text-slate-500">{t('channelsTab.unbind.lineLoginWarningHint')}</p> : null}
      </div>
      <DialogButtons>
        <button type="button" className={buttonVariants({ variant: 'outline' })} disabled={working} onClick={onClose}>{t('channelsTab.actions.cancel')}</button>
        <button type="button" className={buttonVariants({ variant: 'destructive' })} disabled={working} onClick={() => void confirm()} data-testid="tenant-channel-unbind-confirm">{action}</button>
      </DialogButtons>
    </FrameDialog>
  );
}
