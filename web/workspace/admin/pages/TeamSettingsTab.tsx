// "主頁": the service number's profile, its members with their roles, and the invitation of new members.
import { UserPlus } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import type { AdminPageProps } from '../admin-page-props';
import { usePrivilege } from '../use-admin-team';
import { InviteDialog } from './team/InviteDialog';
import { MemberList } from './team/MemberList';
import { ServiceNumberCard } from './team/ServiceNumberCard';

export function TeamSettingsTab({ team }: AdminPageProps) {
  const { t } = useTranslation('tenant');
  const read = usePrivilege(team);
  // Only the backend's member list says who owns the service number; until it is read nothing is editable.
  const privilege = read ?? 'Common';
  const isOwner = privilege === 'Owner';
  const [inviting, setInviting] = useState(false);
  const canInvite = !!team.serviceNumberId && (privilege === 'Owner' || privilege === 'Manager');

  return (
    <div className="p-4" data-testid="tenant-settings-tab">
      <ServiceNumberCard team={team} canEdit={isOwner && !!team.serviceNumberId} />
      {canInvite ? (
        <div className="mt-3 flex justify-end">
          <button type="button" className={buttonVariants({ size: 'sm' })} onClick={() => setInviting(true)} data-testid="tenant-invite-open">
            <UserPlus className="size-4" />
            {t('settingsTab.members.invite')}
          </button>
        </div>
      ) : null}
      {team.serviceNumberId ? <MemberList team={team} userPrivilege={privilege} /> : null}
      {canInvite ? <InviteDialog team={team} open={inviting} onOpenChange={setInviting} /> : null}
    </div>
  );
}
