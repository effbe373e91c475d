// The home tab: the user's own card (avatar with its change, the name with its editor, one success and one
// error line) and the basic information, with the LINE and Apple sign-ins that can be unbound.
import { Camera, Pencil } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useAuthStore } from '@/auth/auth-store';
import { ActionDialog, dialogButton } from '@/workspace/chat/actions/ActionDialog';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { AvatarCropDialog } from './AvatarCropDialog';
import { boundChannels, capName, checkNewName, homeProfileOf, maskMail, maskPhone, NAME_MAX_LENGTH, nameLength, type HostUser, type ScopeChannel } from './profile-rules';
import { loadScopeItems, saveProfile, unbindScope } from './profile-service';
import { useAvatarChange } from './use-avatar-change';

const messageOf = (error: unknown) => (error instanceof Error ? error.message : '');
const CHANNEL_LABEL: Record<ScopeChannel, string> = { Line: 'LINE', Apple: 'Apple' };
const isAndroid = () => /android/i.test(navigator.userAgent);

export function HomeProfileCard({ currentUser }: { currentUser?: HostUser | null }) {
  const { t } = useTranslation('tenant');
  const auth = useAuthStore((s) => s.authContext);
  const user = useAuthStore((s) => s.user);
  const tenant = useAuthStore((s) => s.tenantContext);
  const profile = homeProfileOf(auth, user, tenant, currentUser);
  const name = profile.name || t('personalHome.profile.unnamed');
  const accountId = auth?.account.id ?? user?.id ?? '';
  // Each notice is a new element, so an alert said again (even with the same words) is announced again.
  const [notice, setNotice] = useState<{ kind: 'success' | 'error'; text: string; serial: number } | null>(null);
  const say = useCallback(
    (kind: 'success' | 'error' | 'clear', key = '', message?: string) =>
      setNotice((previous) => (kind === 'clear' ? null : { kind, text: message || t(key), serial: (previous?.serial ?? 0) + 1 })),
    [t],
  );
  const avatar = useAvatarChange(say);

  const [editing, setEditing] = useState<string | null>(null);
  const [composing, setComposing] = useState(false);
  const [savingName, setSavingName] = useState(false);
  const saveName = async () => {
    if (editing === null || savingName) return;
    const check = checkNewName(editing, name);
    if (check.kind === 'empty') return say('error', 'personalHome.name.empty');
    if (check.kind === 'tooLong') return say('error', 'personalHome.name.tooLong');
    if (check.kind === 'unchanged') return setEditing(null);
    setSavingName(true);
    try {
      await saveProfile({ name: check.name });
      setEditing(null);
      say('success', 'personalHome.name.updated');
    } catch (error) {
      say('error', 'personalHome.name.failed', messageOf(error));
    } finally {
      setSavingName(false);
    }
  };

  const [scopes, setScopes] = useState({ line: false, apple: false });
  const reloadScopes = useCallback(async () => {
    if (!accountId) return;
    setScopes(boundChannels(await loadScopeItems(accountId).catch(() => [])));
  }, [accountId]);
  useEffect(() => void reloadScopes(), [reloadScopes]);
  const [pending, setPending] = useState<ScopeChannel | null>(null);
  const [unbinding, setUnbinding] = useState(false);
  const unbind = async () => {
    const channel = pending;
    setPending(null);
    if (!channel || unbinding) return;
    setUnbinding(true);
    try {
      if (!(await unbindScope(accountId, channel))) throw new Error(t('personalHome.scopes.refused'));
      setScopes((current) => ({ ...current, [channel === 'Line' ? 'line' : 'apple']: false }));
      await reloadScopes();
      say('success', channel === 'Line' ? 'personalHome.scopes.lineUnbound' : 'personalHome.scopes.appleUnbound');
    } catch (error) {
      say('error', 'personalHome.scopes.failed', messageOf(error));
    } finally {
      setUnbinding(false);
    }
  };

  const avatarSource = /^(https?:|data:|blob:)/i.test(profile.avatar) ? { imageUrl: profile.avatar } : { avatarId: profile.avatar || null };
  const channelName = pending ? CHANNEL_LABEL[pending] : t('personalHome.scopes.account');
  const row = (label: string, value: string, action: React.ReactNode, testId: string) => (
    <div className="flex items-center justify-between gap-3 py-2.5" data-testid={testId}>
      <span className="w-16 shrink-0 text-sm text-slate-500">{label}</span>
      <span className="min-w-0 flex-1 truncate text-sm text-slate-800">{value}</span>
      {action}
    </div>
  );
  const boundButton = (bound: boolean) => (
    <button type="button" disabled className="rounded-md border px-2 py-0.5 text-xs text-slate-400">{t(bound ? 'personalHome.status.bound' : 'personalHome.status.unbound')}</button>
  );
  const unbindButton = (channel: ScopeChannel) => (
    <button type="button" disabled={unbinding} className="rounded-md border border-red-200 px-2 py-0.5 text-xs text-red-600 hover:bg-red-50 disabled:opacity-50" onClick={() => setPending(channel)} data-testid={`home-unbind-${channel}`}>
      {t(unbinding ? 'personalHome.status.processing' : 'personalHome.actions.unbind')}
    </button>
  );

  return (
    <div className="space-y-4 p-4" data-testid="personal-home-profile">
      <section className="flex flex-col items-center gap-2 rounded-xl border bg-white p-5">
        <div className="relative">
          <HeadAvatar {...avatarSource} fallbackText={profile.name || t('personalHome.profile.me')} sizeClass="size-20" testIdPrefix="home-avatar" />
          <button
            type="button"
            title={t('personalHome.avatar.change')}
            aria-label={t('personalHome.avatar.change')}
            disabled={avatar.busy}
            className="absolute -bottom-1 -right-1 rounded-full border bg-white p-1.5 text-slate-600 shadow hover:text-slate-900 disabled:opacity-50"
            onClick={avatar.choose}
            data-testid="home-avatar-change"
          >
            <Camera className="size-4" />
          </button>
          <input ref={avatar.inputRef} type="file" accept="image/*" className="hidden" onChange={(e) => avatar.onInputChange(e.target.files)} data-testid="home-avatar-input" />
        </div>
        {avatar.busy && <p className="text-xs text-slate-500">{t('personalHome.avatar.uploading')}</p>}
        {editing === null ? (
          <div className="flex items-center gap-1">
            <h3 className="text-lg font-semibold text-slate-900" data-testid="home-name">{name}</h3>
            <button type="button" aria-label={t('personalHome.actions.editName')} title={t('personalHome.actions.editName')} className="rounded p-1 text-slate-400 hover:text-slate-700" onClick={() => setEditing(name)} data-testid="home-name-edit">
              <Pencil className="size-3.5" />
            </button>
          </div>
        ) : (
          <div className="w-full space-y-2" data-testid="home-name-editor">
            <div className="flex items-center gap-2">
              <input
                autoFocus
                className="h-9 min-w-0 flex-1 rounded-md border border-slate-200 px-2 text-sm outline-none focus:border-indigo-400"
                placeholder={t('personalHome.name.placeholder')}
                value={editing}
                onCompositionStart={() => setComposing(true)}
                onCompositionEnd={(e) => {
                  setComposing(false);
                  setEditing(capName(e.currentTarget.value));
                }}
                onChange={(e) => setEditing(composing ? e.target.value : capName(e.target.value))}
                onKeyDown={(e) => e.key === 'Enter' && !composing && void saveName()}
                data-testid="home-name-input"
              />
              <span className="text-xs tabular-nums text-slate-400" data-testid="home-name-count">{`${nameLength(editing)}/${NAME_MAX_LENGTH}`}</span>
            </div>
            <div className="flex justify-end gap-2">
              <button type="button" className={dialogButton()} disabled={savingName} onClick={() => setEditing(null)}>{t('personalHome.actions.cancel')}</button>
              <button type="button" className={dialogButton(true)} disabled={savingName} onClick={() => void saveName()} data-testid="home-name-save">
                {t(savingName ? 'personalHome.name.saving' : 'personalHome.name.save')}
              </button>
            </div>
          </div>
        )}
        <p className="text-xs text-slate-500">{t('personalHome.profile.subtitle')}</p>
        {notice?.kind === 'success' && <p key={notice.serial} className="text-sm text-emerald-600" data-testid="home-success">{notice.text}</p>}
        {notice?.kind === 'error' && <p key={notice.serial} role="alert" className="text-sm text-red-600" data-testid="home-error">{notice.text}</p>}
      </section>
      <section className="rounded-xl border bg-white px-4 py-2">
        <h4 className="py-2 text-sm font-semibold text-slate-800">{t('personalHome.profile.basicInfo')}</h4>
        <div className="divide-y">
          {row(t('personalHome.profile.phone'), profile.phone ? maskPhone(profile.phone) : t('personalHome.profile.notSet'), boundButton(true), 'home-phone')}
          {row(t('personalHome.profile.email'), profile.mail ? maskMail(profile.mail) : t('personalHome.profile.notSet'), boundButton(!!profile.mail), 'home-mail')}
          {scopes.line && row('Line', '', unbindButton('Line'), 'home-line')}
          {(scopes.apple || isAndroid()) && row('Apple', '', scopes.apple ? unbindButton('Apple') : boundButton(false), 'home-apple')}
        </div>
      </section>
      <AvatarCropDialog key={avatar.picked?.url ?? 'none'} imageUrl={avatar.picked?.url ?? null} busy={avatar.busy} onCancel={avatar.cancel} onConfirm={(area) => void avatar.confirm(area)} />
      <ActionDialog
        open={!!pending}
        onOpenChange={(open) => !open && setPending(null)}
        title={t('personalHome.scopes.confirmTitle', { channel: channelName })}
        description={t('personalHome.scopes.confirmText', { channel: channelName })}
        testId="home-unbind-dialog"
        footer={
          <>
            <button type="button" className={dialogButton()} onClick={() => setPending(null)}>{t('personalHome.actions.cancel')}</button>
            <button type="button" className={dialogButton(true)} onClick={() => void unbind()} data-testid="home-unbind-confirm">{t('personalHome.scopes.confirm')}</button>
          </>
        }
      />
    </div>
  );
}
