// "邀請成員": a one-time invitation code from the backend, copyable, and a QR code of the invitation link
// (shortened by the backend when it can). A new code makes the old one void.
import QRCode from 'qrcode';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { webOrigin } from '@/data/session-install';
import { qrLoginKey } from '@/transport/buildSettings';
import { buttonVariants } from '@/ui/button';
import { DialogButtons, FrameDialog } from '@/workspace/frame/FrameDialog';
import { copyText } from '@/workspace/chat/actions/message-action-service';
import type { AdminTeam } from '../../admin-team';
import { adminCall } from '../../admin-calls';
import { invitationLink } from './invitation-link';

interface Invitation {
  code?: string;
  expireTime?: number;
}

export function InviteDialog({ team, open, onOpenChange }: { team: AdminTeam; open: boolean; onOpenChange(open: boolean): void }) {
  const { t } = useTranslation('tenant');
  const [code, setCode] = useState('');
  const [image, setImage] = useState('');
  const [generating, setGenerating] = useState(false);
  const [failed, setFailed] = useState(false);
  const [copied, setCopied] = useState<string | null>(null);

  const generate = useCallback(async () => {
    setGenerating(true);
    setFailed(false);
    setCode('');
    setImage('');
    setCopied(null);
    try {
      const invitation = await adminCall<Invitation | undefined>('createInvitation', { tenantId: team.tenantId, serviceNumberId: team.serviceNumberId, type: 'JoinServiceNumber' });
      const next = invitation?.code?.trim();
      if (!next) throw new Error('缺少邀請碼');
      const key = qrLoginKey();
      if (!key) throw new Error('the QR key is not set');
      let link = invitationLink({ code: next, serviceNumberId: team.serviceNumberId, tenantId: team.tenantId, name: team.serviceNumberName }, webOrigin(), key);
      try {
        const short = await adminCall('createShortLink', { longLink: link, expireTime: invitation?.expireTime });
        if (typeof short === 'string' && short.trim()) link = short.trim();
      } catch (failure) {
        console.warn('[Tenant] create short link failed, fallback to invite url', failure);
      }
      const picture = await QRCode.toDataURL(link, { width: 300, margin: 2, color: { dark: '#000000', light: '#FFFFFF' } });
      setCode(next);
      setImage(picture);
    } catch (failure) {
      console.warn('[Tenant] create invitation failed', failure);
      setFailed(true);
    } finally {
      setGenerating(false);
    }
  }, [team.tenantId, team.serviceNumberId, team.serviceNumberName]);

  useEffect(() => {
    if (open) void generate();
  }, [open, generate]);

  const copy = () =>
    copyText(code).then(() => setCopied(t('settingsTab.members.inviteDialog.copied')), () => setCopied(t('settingsTab.members.inviteDialog.copyFailed')));

  return (
    <FrameDialog open={open} onOpenChange={onOpenChange} title={t('settingsTab.members.inviteDialog.title')} description={t('settingsTab.members.inviteDialog.description')} testId="tenant-invite-dialog">
      <div className="flex flex-col items-center gap-3">
        {failed ? <p className="text-sm text-red-600" role="alert" data-testid="tenant-invite-error">{t('settingsTab.members.inviteDialog.failed')}</p> : null}
        <div className="flex w-full items-center gap-2">
          <span className="text-sm text-slate-600">{t('settingsTab.members.inviteDialog.codeLabel')}</span>
          <code className="flex-1 rounded bg-slate-100 px-2 py-1 text-center font-mono text-base tracking-widest" data-testid="tenant-invite-code">{code}</code>
          <button type="button" className={buttonVariants({ variant: 'outline', size: 'sm' })} disabled={generating || !code} onClick={() => void copy()} data-testid="tenant-invite-copy">
            {t('settingsTab.members.inviteDialog.copyCode')}
          </button>
        </div>
        {copied ? <p className="text-xs text-slate-500" role="status">{copied}</p> : null}
        <p className="text-xs text-slate-500">{t('settingsTab.members.inviteDialog.codeHint')}</p>
        {generating ? <p className="text-sm text-slate-500">{t('settingsTab.members.inviteDialog.generating')}</p> : null}
        {image ? <img src={image} alt={t('settingsTab.members.inviteDialog.qrAlt')} className="size-48 rounded border" data-testid="tenant-invite-qr" /> : null}
        {failed ? <p className="text-xs text-slate-500">{t('settingsTab.members.inviteDialog.qrFailed')} {t('settingsTab.members.inviteDialog.qrRetryHint')}</p> : null}
      </div>
      <DialogButtons>
        <button type="button" className={buttonVariants({ variant: 'outline' })} onClick={() => onOpenChange(false)}>
          {t('settingsTab.profile.cancel')}
        </button>
        <button type="button" className={buttonVariants({ variant: 'secondary' })} disabled={generating} onClick={() => void generate()} data-testid="tenant-invite-regenerate">
          {t('settingsTab.members.inviteDialog.regenerate')}
        </button>
        <button type="button" className={buttonVariants()} onClick={() => onOpenChange(false)} data-testid="tenant-invite-done">
          {t('settingsTab.members.inviteDialog.done')}
        </button>
      </DialogButtons>
    </FrameDialog>
  );
}
