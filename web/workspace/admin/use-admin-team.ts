// The team the administration panel shows and the user's privilege there, read again when the team, the
// tenant context or the account changes (unknown meanwhile and after a failure).
import { useEffect, useMemo, useState } from 'react';
import { useAuthStore } from '@/auth/auth-store';
import { adminTeamOf, type AdminTeam } from './admin-team';
import { privilegeOf, type Privilege } from './admin-tabs';
import type { RawMember } from './pages/team/member-rules';
import { readServiceMembers, sharedServiceMembers } from './service-members';

export function useAdminTeam(tenantId?: string): AdminTeam {
  const context = useAuthStore((s) => s.tenantContext);
  const auth = useAuthStore((s) => s.authContext);
  return useMemo(() => adminTeamOf(context, auth, tenantId), [context, auth, tenantId]);
}

type Who = Pick<AdminTeam, 'serviceNumberId' | 'selfIds' | 'employeeId' | 'ownerId'>;

const privilegeIn = (members: RawMember[] | undefined, { selfIds, employeeId, ownerId }: Who) => (members ? privilegeOf({ members, selfIds, employeeId, ownerId }) : undefined);

export function usePrivilege(team: AdminTeam): Privilege | undefined {
  // A read begun as the panel was being opened may have answered already: the panel is then drawn with it.
  const [privilege, setPrivilege] = useState<Privilege | undefined>(() => (team.serviceNumberId ? privilegeIn(sharedServiceMembers(team), team) : undefined));
  const { serviceNumberId, employeeId, ownerId } = team;
  const selfKey = team.selfIds.join('\u0000');
  useEffect(() => {
    const who: Who = { serviceNumberId, employeeId, ownerId, selfIds: selfKey.split('\u0000') };
    const shared = serviceNumberId ? sharedServiceMembers(who) : undefined;
    setPrivilege(privilegeIn(shared, who));
    if (!serviceNumberId || shared) return;
    let live = true;
    // The backend's list, not the local copy: a copy filled from the team's employees carries no roles.
    readServiceMembers(who)
      .then((members) => live && setPrivilege(privilegeIn(members, who)))
      .catch((error: unknown) => console.warn('[Tenant] read privilege failed', error));
    return () => {
      live = false;
    };
  }, [serviceNumberId, employeeId, ownerId, selfKey]);
  return privilege;
}
