// "加入其他團隊": an invitation code, checked by the backend; a refusal stays in the dialog with the
// text of its kind. Closing forgets the code and the error.
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { dataClient } from '@/data/data-client';
import { buttonVariants } from '@/ui/button';
import { DialogButtons, FrameDialog } from './FrameDialog';
import { joinErrorKind } from './join-team';

export interface JoinTeamDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onJoined(result: unknown): void;
}

export function JoinTeamDialog({ open, onOpenChange, onJoined }: JoinTeamDialogProps) {
  const { t } = useTranslation('layout');
  const [code, setCode] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [submitting, setSubmitting] = useState(false);

  const change = (next: boolean) => {
    if (submitting) return;
    if (!next) {
      setCode('');
      setError(null);
    }
    onOpenChange(next);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const trimmed = code.trim();
    if (!trimmed) {
      setError(t('joinTeam.error.required'));
      return;
    }
    setSubmitting(true);
    setError(null);
    try {
      const result = await dataClient.tenant.call('joinTenantByInvitationCode', trimmed);
      setSubmitting(false);
      if (!result) {
        setError(t('joinTeam.error.unknown'));
        return;
      }
      setCode('');
      onOpenChange(false);
      onJoined(result);
    } catch (failure) {
      setSubmitting(false);
      console.warn('[AppShell] join team failed', failure);
      setError(t(`joinTeam.error.${joinErrorKind(failure)}`));
    }
  };

  return (
    <FrameDialog open={open} onOpenChange={change} title={t('joinTeam.title')} description={t('joinTeam.description')} testId="drawer-join-dialog">
      <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-2">
        <label className="text-sm font-medium text-slate-700" htmlFor="join-team-code">
          {t('joinTeam.invitationCodeLabel')}
        </label>
        <input
          id="join-team-code"
          className="rounded-md border border-slate-300 px-3 py-2 text-sm"
          value={code}
          disabled={submitting}
          placeholder={t('joinTeam.invitationCodePlaceholder')}
          onChange={(event) => setCode(event.target.value)}
          data-testid="join-team-code"
        />
        {error ? (
          <p className="text-sm text-red-600" role="alert" data-testid="join-team-error">
            {error}
          </p>
        ) : null}
        <DialogButtons>
          <button type="button" disabled={submitting} className={buttonVariants({ variant: 'outline' })} onClick={() => change(false)}>
            {t('joinTeam.cancel')}
          </button>
          <button type="submit" disabled={submitting} className={buttonVariants({ className: 'bg-sky-600 text-white' })} data-testid="join-team-submit">
            {submitting ? t('joinTeam.submitting') : t('joinTeam.submit')}
          </button>
        </DialogButtons>
      </form>
    </FrameDialog>
  );
}
