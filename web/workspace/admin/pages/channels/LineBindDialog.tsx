// "渠道綁定" for LINE Login and LINE OA: the three credentials, checked before sending. LINE Login binds
// the team's official service number, LINE OA its boss service number. A refusal keeps the input.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { buttonVariants } from '@/ui/button';
import { DialogButtons, FrameDialog } from '@/workspace/frame/FrameDialog';
import type { AdminTeam } from '../../admin-team';
import { adminCall, failureText } from '../../admin-calls';
import { credentialProblems, type ChannelCard, type CredentialField, type Credentials } from './channel-rules';

const FIELDS: readonly [CredentialField, string][] = [['providerId', 'Provider ID'], ['channelId', 'Channel ID'], ['channelSecret', 'Channel Secret']];

function bindCall(card: ChannelCard, team: AdminTeam, credentials: Credentials): [string, Record<string, unknown>] {
  if (card.key === 'lineLogin') return ['bindLineLoginChannel', { ...credentials, serviceNumberId: team.officialServiceNumberId }];
  const serviceNumberId = team.serviceNumberId;
  return ['bindLineChannel', { serviceNumberId, channelType: 'Line', lineDto: { ...credentials, serviceNumberId } }];
}

export interface BindDialogProps {
  card: ChannelCard;
  team: AdminTeam;
  onBusy(busy: boolean): void;
  onClose(): void;
  onDone(): void;
}

export function LineBindDialog({ card, team, onBusy, onClose, onDone }: BindDialogProps) {
  const { t } = useTranslation('tenant');
  const [credentials, setCredentials] = useState<Credentials>({ providerId: '', channelId: '', channelSecret: '' });
  const [touched, setTouched] = useState(false);
  const [saving, setSaving] = useState(false);
  const problems = credentialProblems(credentials);
  const invalid = Object.keys(problems).length > 0;

  const confirm = async () => {
    setTouched(true);
    if (invalid) return;
    setSaving(true);
    onBusy(true);
    try {
      const [name, request] = bindCall(card, team, credentials);
      if ((await adminCall(name, request)) === false) throw new Error('');
      toast.success(t('channelsTab.toast.bindSuccess'));
      onDone();
    } catch (error) {
      console.warn('[Tenant] bind channel failed', error);
      toast.error(failureText(error, t('channelsTab.errors.bindFailed')));
    } finally {
      setSaving(false);
      onBusy(false);
    }
  };

  return (
    <FrameDialog open onOpenChange={(open) => !open && !saving && onClose()} title={t('channelsTab.bindDialog.title')} description={t('channelsTab.bindDialog.description')} testId="tenant-channel-line-dialog">
      <div className="grid gap-3">
        {FIELDS.map(([field, label]) => (
          <label key={field} className="grid gap-1 text-sm">
            <span className="text-slate-700">{label}</span>
            <input
              className="rounded border px-2 py-1"
              value={credentials[field]}
              type={field === 'channelSecret' ? 'password' : 'text'}
              autoComplete="off"
              onChange={(e) => setCredentials({ ...credentials, [field]: e.target.value })}
              data-testid={`tenant-channel-line-${field}`}
            />
            {touched && problems[field] ? <span className="text-xs text-red-600" data-testid={`tenant-channel-line-${field}-problem`}>{t(`channelsTab.credentials.${problems[field]}`)}</span> : null}
          </label>
        ))}
      </div>
      <DialogButtons>
        <button type="button" className={buttonVariants({ variant: 'outline' })} disabled={saving} onClick={onClose}>
          {t('channelsTab.actions.cancel')}
        </button>
        <button type="button" className={buttonVariants()} disabled={saving || (touched && invalid)} onClick={() => void confirm()} data-testid="tenant-channel-line-confirm">
          {t('channelsTab.actions.confirmBind')}
        </button>
      </DialogButtons>
    </FrameDialog>
  );
}
