// The service number's members with their roles. Owners name and revoke managers; owners and managers
// remove members (after a confirmation). The list is read again after every change the backend accepted.
import { Loader2 } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { dataClient } from '@/data/data-client';
import { DATA_SYNC_COMPLETE_EVENT } from '@/data/sync/events';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import { DialogButtons, FrameDialog } from '@/workspace/frame/FrameDialog';
import type { Privilege } from '../../admin-tabs';
import type { AdminTeam } from '../../admin-team';
import { failureText } from '../../admin-calls';
import { memberActions, memberRows, sameRows, type MemberAction, type MemberRow, type RawMember } from './member-rules';
import { heldServiceMembers, readServiceMembers } from '../../service-members';

const BADGE: Record<Privilege, string> = { Owner: 'bg-red-100 text-red-700', Manager: 'bg-amber-100 text-amber-700', Common: 'bg-blue-100 text-blue-700' };

const rowsOf = (raw: readonly RawMember[] | undefined) => (raw ? memberRows(raw) : null);

// The shape of the list while it is first read, so the rows land without moving the page.
const SKELETON_ROWS = [0, 1, 2].map((i) => (
  <li key={`skeleton-${i}`} className="flex items-center gap-2 px-3 py-2" aria-hidden="true" data-testid="tenant-member-skeleton">
    <span className="size-8 animate-pulse rounded-full bg-slate-100" />
    <span className="h-4 flex-1 animate-pulse rounded bg-slate-100" />
  </li>
));

interface Running {
  memberId: string;
  action: MemberAction;
}

export function MemberList({ team, userPrivilege }: { team: AdminTeam; userPrivilege: Privilege }) {
  const { t } = useTranslation('tenant');
  // Rows held from an earlier read show at once; the list is read again and replaced only when it changed.
  const [rows, setRows] = useState<MemberRow[] | null>(() => rowsOf(heldServiceMembers(team)));
  const [loadFailed, setLoadFailed] = useState(false);
  const [running, setRunning] = useState<Running | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [removing, setRemoving] = useState<MemberRow | null>(null);

  const { serviceNumberId } = team;
  const selfKey = team.selfIds.join('\u0000');
  const load = useCallback(async (again: boolean) => {
    try {
      const read = memberRows(await readServiceMembers({ serviceNumberId, selfIds: selfKey.split('\u0000') }, { again }));
      setRows((shown) => (shown && sameRows(shown, read) ? shown : read));
      setLoadFailed(false);
    } catch (failure) {
      console.warn('[Tenant] load service members failed', failure);
      setRows([]);
      setLoadFailed(true);
    }
  }, [serviceNumberId, selfKey]);

  useEffect(() => {
    if (!serviceNumberId) return;
    void load(false);
    const reload = () => void load(true);
    window.addEventListener(DATA_SYNC_COMPLETE_EVENT, reload);
    return () => window.removeEventListener(DATA_SYNC_COMPLETE_EVENT, reload);
  }, [serviceNumberId, load]);

  const isSelf = (row: MemberRow) => team.selfIds.includes(row.memberId) || (!!row.accountId && team.selfIds.includes(row.accountId));

  const run = async (row: MemberRow, action: MemberAction) => {
    setRunning({ memberId: row.memberId, action });
    setError(null);
    try {
      const answer = action === 'remove'
        ? await dataClient.tenant.deleteMembers({ serviceNumberId: team.serviceNumberId, memberIds: [row.memberId] })
        : await dataClient.tenant.setMemberPrivilege({ serviceNumberId: team.serviceNumberId, memberId: row.memberId, privilege: action === 'promote' ? 'Manager' : 'Common' });
      const result = (answer ?? {}) as { success?: unknown; data?: unknown; msg?: unknown };
      if (result.success !== true || result.data === false) throw new Error(typeof result.msg === 'string' ? result.msg : '');
      setRemoving(null);
      await load(true);
    } catch (failure) {
      console.warn(`[Tenant] ${action === 'remove' ? 'delete member' : action === 'promote' ? 'set member privilege' : 'revoke member privilege'} failed`, failure);
      setError(failureText(failure, t(action === 'remove' ? 'settingsTab.members.errors.removeFailed' : 'settingsTab.members.errors.roleUpdateFailed')));
    } finally {
      setRunning(null);
    }
  };

  return (
    <section className="mt-4" data-testid="tenant-members">
      <h4 className="mb-2 text-sm font-semibold text-slate-700">{t('settingsTab.members.title')}</h4>
      {rows === null ? <p className="text-sm text-slate-500">{t('settingsTab.members.loading')}</p> : null}
      {loadFailed ? <p className="text-sm text-red-600" role="alert">{t('settingsTab.members.errors.loadFailed')}</p> : null}
      {error ? <p className="mb-2 text-sm text-red-600" role="alert" data-testid="tenant-members-error">{error}</p> : null}
      <ul className="divide-y rounded-lg border">
        {rows === null ? SKELETON_ROWS : null}
        {(rows ?? []).map((row) => {
          const busy = running?.memberId === row.memberId;
          // In a narrow panel the role and the actions go to a line of their own rather than squeeze the name away.
          return (
            <li key={row.memberId} className="flex flex-wrap items-center gap-2 px-3 py-2" data-testid={`tenant-member-${row.memberId}`} data-privilege={row.privilege}>
              <HeadAvatar avatarId={row.avatarId ?? null} fallbackText={row.name} sizeClass="size-8" />
              <span className="min-w-20 flex-1 truncate text-sm text-slate-800">{row.name}</span>
              <span className={cn('rounded px-1.5 py-0.5 text-xs', BADGE[row.privilege])}>{t(`settingsTab.members.roles.${row.privilege}`)}</span>
              {memberActions(userPrivilege, row, isSelf(row)).map((action) => (
                <button
                  key={action}
                  type="button"
                  className={buttonVariants({ variant: action === 'remove' ? 'outline' : 'secondary', size: 'sm', className: action === 'remove' ? 'text-red-600' : '' })}
                  disabled={busy}
                  onClick={() => (action === 'remove' ? setRemoving(row) : void run(row, action))}
                  data-testid={`tenant-member-${action}-${row.memberId}`}
                >
                  {busy && running?.action === action ? <Loader2 className="size-3 animate-spin" /> : null}
                  {t(`settingsTab.members.actions.${action}`)}
                </button>
              ))}
            </li>
          );
        })}
      </ul>
      <FrameDialog
        open={removing !== null}
        onOpenChange={(open) => !open && !running && setRemoving(null)}
        title={t('settingsTab.members.removeDialog.title')}
        description={t('settingsTab.members.removeDialog.description', { name: removing?.name || t('settingsTab.members.removeDialog.fallbackName') })}
        testId="tenant-member-remove-dialog"
      >
        <DialogButtons>
          <button type="button" className={buttonVariants({ variant: 'outline' })} disabled={!!running} onClick={() => setRemoving(null)}>
            {t('settingsTab.profile.cancel')}
          </button>
          <button type="button" className={buttonVariants({ variant: 'destructive' })} disabled={!!running} onClick={() => removing && void run(removing, 'remove')} data-testid="tenant-member-remove-confirm">
            {t('settingsTab.members.removeDialog.confirm')}
          </button>
        </DialogButtons>
      </FrameDialog>
    </section>
  );
}
