// The service number's profile card: picture, name and description. Owners rename it and change its
// picture; what shows after a save is what the backend stored.
import { Camera, Check, Pencil, X } from 'lucide-react';
import { useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { pickImageFile, pickWithFallback } from '@/desktop/media-picker';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { buttonVariants } from '@/ui/button';
import type { AdminTeam } from '../../admin-team';
import { adminCall, failureText } from '../../admin-calls';
import { applyProfilePatch } from './apply-profile-patch';
import { pictureOf } from '../picture-file';

interface Stored {
  name?: unknown;
  avatarId?: unknown;
  description?: unknown;
}

const textOr = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);

export function ServiceNumberCard({ team, canEdit }: { team: AdminTeam; canEdit: boolean }) {
  const { t } = useTranslation('tenant');
  const name = team.serviceNumberName || t('settingsTab.profile.defaultName');
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(name);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);

  const saveName = async (event: FormEvent) => {
    event.preventDefault();
    const next = draft.trim();
    if (!next || next === name) {
      setEditing(false);
      setDraft(name);
      return;
    }
    setBusy(true);
    setError(null);
    try {
      const stored = await adminCall<Stored>('updateServiceNumberProfile', { id: team.serviceNumberId, name: next });
      applyProfilePatch(team.tenantId, { id: team.serviceNumberId, name: textOr(stored.name, next), avatarId: textOr(stored.avatarId, team.serviceNumberAvatarId), description: textOr(stored.description, team.serviceNumberDescription) });
      setEditing(false);
    } catch (failure) {
      console.warn('[Tenant] update service number name failed', failure);
      setError(failureText(failure, t('settingsTab.profile.nameFailed')));
    } finally {
      setBusy(false);
    }
  };

  const uploadAvatar = async (file: File | undefined) => {
    if (fileInput.current) fileInput.current.value = '';
    if (!file) return;
    // A file that is not a picture (whatever its name says) is refused before anything is sent.
    if (!(await pictureOf(file))) {
      setError(t('settingsTab.profile.notImage'));
      return;
    }
    setBusy(true);
    setError(null);
    try {
      const avatarId = await adminCall('setServiceNumberAvatar', { id: team.serviceNumberId, serviceNumberId: team.serviceNumberId }, file);
      applyProfilePatch(team.tenantId, { id: team.serviceNumberId, avatarId: typeof avatarId === 'string' ? avatarId : team.serviceNumberAvatarId });
    } catch (failure) {
      console.warn('[Tenant] update service number avatar failed', failure);
      setError(failureText(failure, t('settingsTab.profile.avatarFailed')));
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="rounded-xl border bg-gradient-to-br from-sky-50 to-white p-4" data-testid="tenant-service-number-card">
      <div className="flex items-center gap-3">
        <span className="relative">
          <HeadAvatar avatarId={team.serviceNumberAvatarId || null} fallbackText={name} sizeClass="size-14" testIdPrefix="tenant-service-number-avatar" />
          {canEdit ? (
            <button
              type="button"
              className="absolute -bottom-1 -right-1 rounded-full border bg-white p-1 text-slate-600 shadow hover:text-slate-900"
              aria-label={t('settingsTab.profile.changeAvatar')}
              title={t('settingsTab.profile.changeAvatar')}
              disabled={busy}
              onClick={() => void pickWithFallback(() => pickImageFile(t('settingsTab.profile.changeAvatar')), (file) => void uploadAvatar(file), () => fileInput.current?.click())}
              data-testid="tenant-service-number-avatar-edit"
            >
              <Camera className="size-3.5" />
            </button>
          ) : null}
          <input ref={fileInput} type="file" accept="image/*" className="hidden" onChange={(e) => void uploadAvatar(e.target.files?.[0])} data-testid="tenant-service-number-avatar-input" />
        </span>
        <div className="min-w-0 flex-1">
          {editing ? (
            <form className="flex items-center gap-1" onSubmit={(e) => void saveName(e)}>
              <input
                className="min-w-0 flex-1 rounded-md border px-2 py-1 text-sm"
                value={draft}
                maxLength={50}
                autoFocus
                aria-label={t('settingsTab.profile.name')}
                onChange={(e) => setDraft(e.target.value)}
                data-testid="tenant-service-number-name-input"
              />
              <button type="submit" className="rounded p-1 text-emerald-600 hover:bg-emerald-50" disabled={busy} aria-label={t('settingsTab.profile.save')} title={t('settingsTab.profile.save')} data-testid="tenant-service-number-name-save">
                <Check className="size-4" />
              </button>
              <button type="button" className="rounded p-1 text-slate-500 hover:bg-slate-100" disabled={busy} aria-label={t('settingsTab.profile.cancel')} title={t('settingsTab.profile.cancel')} onClick={() => { setEditing(false); setDraft(name); setError(null); }}>
                <X className="size-4" />
              </button>
            </form>
          ) : (
            <div className="flex items-center gap-1">
              <h3 className="truncate text-base font-semibold text-slate-900" data-testid="tenant-service-number-name">{name}</h3>
              {canEdit ? (
                <button type="button" className={buttonVariants({ variant: 'ghost', size: 'icon', className: 'size-7' })} aria-label={t('settingsTab.profile.editName')} title={t('settingsTab.profile.editName')} onClick={() => { setDraft(name); setEditing(true); }} data-testid="tenant-service-number-name-edit">
                  <Pencil className="size-3.5" />
                </button>
              ) : null}
            </div>
          )}
          <p className="mt-0.5 text-xs text-slate-500">{team.serviceNumberDescription.trim() || t('settingsTab.profile.noDescription')}</p>
        </div>
      </div>
      {error ? <p className="mt-2 text-sm text-red-600" role="alert" data-testid="tenant-service-number-error">{error}</p> : null}
    </section>
  );
}
