// Rules by which the auth store turns a session into its fields (user, contexts, last account).
import type {
  AuthAccount,
  AuthContext,
  AuthSession,
  AuthUser,
  CurrentTenantInfo,
  LastAccount,
  TenantContext,
  TenantEmployee,
  TenantRelation,
} from './records';

/** A complete signed-in session: the auth context repeats the token and the new-user flag. */
export function signedInSession(parts: {
  user: AuthUser;
  token: string;
  isNewUser: boolean;
  account: AuthAccount;
  tenant: TenantContext;
}): AuthSession & { auth: AuthContext; tenant: TenantContext } {
  const { user, token, isNewUser, account, tenant } = parts;
  return { user, token, isNewUser, auth: { token, isAuthenticated: true, isNewUser, account }, tenant };
}

export function defaultAuthContext(session: AuthSession): AuthContext {
  const { user } = session;
  return {
    token: session.token,
    isAuthenticated: true,
    isNewUser: session.isNewUser,
    account: {
      id: user.id,
      name: user.name,
      avatarId: user.avatar,
      mobile: user.phone,
      onlineId: user.lineId,
      isInitial: session.isNewUser,
    },
  };
}

export function defaultTenantContext(user: AuthUser): TenantContext {
  return {
    accountId: user.id,
    tenants: [{ id: user.tenantId, name: user.tenantName }],
    currentTenantId: user.tenantId,
    currentTenantInfo: null,
    currentEmployee: null,
  };
}

/** Fills `auth` and `tenant` from `user` where the session lacks them. */
export function withDefaultContexts(session: AuthSession): AuthSession & { auth: AuthContext; tenant: TenantContext } {
  return {
    ...session,
    auth: session.auth ?? defaultAuthContext(session),
    tenant: session.tenant ?? defaultTenantContext(session.user),
  };
}

export function bossServiceNumberOf(relation: TenantRelation): CurrentTenantInfo['bossServiceNumber'] {
  if (!relation.bossServiceNumberId) return null;
  return {
    id: relation.bossServiceNumberId,
    ownerId: relation.bossServiceNumberOwnerId,
    name: relation.bossServiceNumberName,
    avatarId: relation.bossServiceNumberAvatarId,
    description: relation.bossServiceNumberDescription,
    memberRoomId: relation.bossServiceNumberMemberRoomId,
  };
}

export function tenantInfoFromRelation(relation: TenantRelation, employee: TenantEmployee | null): CurrentTenantInfo {
  return {
    id: relation.id,
    name: relation.name,
    accountId: relation.accountId,
    shortName: relation.shortName,
    avatarId: relation.avatarId,
    description: relation.description,
    unreadCount: relation.unreadCount,
    relationId: relation.relationId,
    openId: relation.openId,
    bossServiceNumber: bossServiceNumberOf(relation),
    officialServiceNumberId: relation.officialServiceNumberId,
    manageServiceNumberId: relation.manageServiceNumberId,
    systemRoomId: relation.systemRoomId,
    joinTime: relation.joinTime,
    isLastTenant: relation.isLastTenant,
    employeeInfo: employee,
  };
}

export function currentRelation(context: TenantContext): TenantRelation | undefined {
  return context.tenants.find((t) => t.id === context.currentTenantId) ?? context.tenants[0];
}

export function withCurrentTenantInfo(context: TenantContext): TenantContext {
  if (context.currentTenantInfo) return context;
  const relation = currentRelation(context);
  return {
    ...context,
    currentTenantInfo: relation ? tenantInfoFromRelation(relation, context.currentEmployee) : null,
  };
}

export function deriveUser(session: AuthSession, auth: AuthContext, tenant: TenantContext): AuthUser {
  const { user } = session;
  const { account } = auth;
  const phone = account.mobile || user.phone;
  const lineId = account.onlineId || user.lineId;
  const tenantId = tenant.currentTenantId || user.tenantId;
  const tenantName = tenant.tenants.find((t) => t.id === tenant.currentTenantId)?.name || user.tenantName;
  return {
    id: account.id,
    name: account.name,
    phone,
    lineId,
    avatar: account.avatarId || user.avatar,
    tenantId,
    tenantName,
    profile: { phone, lineId, name: account.name, tenantId, tenantName },
  };
}

export function deriveLastAccount(user: AuthUser, auth: AuthContext | null, tenant: TenantContext | null): LastAccount {
  const account = auth?.account;
  return {
    accountId: account?.id || user.id,
    name: account?.name || user.name,
    avatarId:
      tenant?.currentEmployee?.avatarId ||
      tenant?.currentTenantInfo?.employeeInfo?.avatarId ||
      account?.avatarId ||
      user.avatar,
  };
}

export interface NormalisedSession {
  user: AuthUser;
  token: string;
  authContext: AuthContext;
  tenantContext: TenantContext;
  lastAccount: LastAccount;
}

export function normaliseSession(session: AuthSession): NormalisedSession {
  const filled = withDefaultContexts(session);
  const tenantContext = withCurrentTenantInfo(filled.tenant);
  const user = deriveUser(session, filled.auth, tenantContext);
  return {
    user,
    token: session.token,
    authContext: filled.auth,
    tenantContext,
    lastAccount: deriveLastAccount(user, filled.auth, tenantContext),
  };
}
