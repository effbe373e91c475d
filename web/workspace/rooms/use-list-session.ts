// The facts of the session the room list needs, re-read whenever the login or the team changes.
import { useMemo } from 'react';
import { useAuthStore } from '@/auth/auth-store';
import { useTenantContextStore } from '@/auth/tenant-context-store';
import {
  getBossServiceNumberOwnerId, getCurrentAccountId, getCurrentActor, getCurrentEmployeeId, getCurrentServiceNumberId, getCurrentTenantAvatar,
  getCurrentTenantId, getSystemRoomId, getTeamRoomId,
} from '@/data/records';
import { scopeSignatureOf } from './scope-keys';
import { resolveListRole, type ListPlace, type ListRole } from './room-tabs';

export interface ListSession {
  place: ListPlace;
  role: ListRole;
  employeeId: string | null;
  accountId: string | null;
  userName: string;
  teamAvatar: string | undefined;
  scopeSignature: string | null;
}

export function useListSession(fallbackRole: ListRole): ListSession {
  const tenantContext = useTenantContextStore((s) => s.context);
  const authTenantContext = useAuthStore((s) => s.tenantContext);
  const authContext = useAuthStore((s) => s.authContext);
  const user = useAuthStore((s) => s.user);
  return useMemo(() => {
    const context = tenantContext ?? authTenantContext;
    const tenantId = getCurrentTenantId();
    const serviceNumberId = getCurrentServiceNumberId();
    const employeeId = getCurrentEmployeeId();
    const relation = context?.tenants?.find((t) => t.id === context.currentTenantId);
    const role = resolveListRole(
      {
        hasTenantContext: !!context,
        employeeId,
        bossOwnerId: getBossServiceNumberOwnerId(),
        relationAccountId: relation?.accountId,
        contextAccountId: context?.accountId,
      },
      fallbackRole,
    );
    const bossAvatar = context?.currentTenantInfo?.bossServiceNumber?.avatarId?.trim();
    return {
      place: {
        tenantId, serviceNumberId,
        personalRoomId: authContext?.account?.personRoomId ?? context?.currentEmployee?.personRoomId ?? null,
        teamRoomId: getTeamRoomId() ?? null,
        systemRoomId: getSystemRoomId() ?? null,
      },
      role,
      employeeId,
      accountId: getCurrentAccountId(),
      userName: getCurrentActor().name,
      teamAvatar: bossAvatar || getCurrentTenantAvatar(),
      scopeSignature: scopeSignatureOf({ tenantId, serviceNumberId }),
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the getters read the same stores this hook follows.
  }, [tenantContext, authTenantContext, authContext, user, fallbackRole]);
}
