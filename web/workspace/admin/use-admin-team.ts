// The team the administration panel shows and the user's privilege there, read again when the team, the
// tenant context or the account changes (unknown meanwhile and after a failure).
import { useEffect, useMemo, useState } from 'react';
import { useAuthStore } from '@/auth/auth-store';
import { adminCall } from './admin-calls';
import { adminTeamOf, type AdminTeam } from './admin-team';
import { privilegeOf, type Privilege, type ServiceMemberLike } from './admin-tabs';

export function useAdminTeam(tenantId?: string): AdminTeam {
  const context = useAuthStore((s) => s.tenantContext);
  const auth = useAuthStore((s) => s.authContext);
  return useMemo(() => adminTeamOf(context, auth, tenantId), [context, auth, tenantId]);
}

export function usePrivilege(team: AdminTeam): Privilege | undefined {
  const [privilege, setPrivilege] = useState<Privilege | undefined>(undefined);
  const { serviceNumberId, employeeId, ownerId } = team;
  const selfKey = team.selfIds.join('\u0000');
  useEffect(() => {
    setPrivilege(undefined);
    if (!serviceNumberId) return;
    let live = true;
    // The backend's list, not the local copy: a copy filled from the team's employees carries no roles.
    adminCall<ServiceMemberLike[]>('listServiceNumberMembers', serviceNumberId)
      .then((members) => live && setPrivilege(privilegeOf({ members: Array.isArray(members) ? members : [], selfIds: selfKey.split('\u0000'), employeeId, ownerId })))
      .catch((error: unknown) => console.warn('[Tenant] read privilege failed', error));
    return () => {
      live = false;
    };
  }, [serviceNumberId, employeeId, ownerId, selfKey]);
  return privilege;
}
