// Who is logged in: the session as exchanged between login, repositories and stores.
import type { TenantSummary } from './tenant-relation';

export interface UserProfile {
  phone: string;
  lineId?: string;
  name: string;
  tenantId: string;
  tenantName: string;
}

/** The company a new account described when it registered; the backend has no place for it. */
export interface CompanyProfile {
  name: string;
  website?: string;
  phone: string;
  address: string;
}

export interface AuthUser {
  id: string;
  name: string;
  phone: string;
  lineId?: string;
  avatar?: string;
  tenantId: string;
  tenantName: string;
  profile?: UserProfile;
  company?: CompanyProfile;
}

export interface AuthAccount {
  id: string;
  name: string;
  avatarId?: string;
  mobile?: string;
  countryCode?: string;
  onlineId?: string;
  personRoomId?: string;
  systemAccountId?: string;
  loginType?: string;
  loginStatus?: string;
  isMute?: boolean;
  accountType?: string;
  isInitial?: boolean;
}

export interface AuthContext {
  token: string;
  isAuthenticated: true;
  isNewUser: boolean;
  account: AuthAccount;
}

export interface TenantEmployee {
  id: string;
  accountId: string;
  tenantId: string;
  name: string;
  channel?: string;
  personRoomId?: string;
  joinType?: string;
  status?: string;
  avatarId?: string;
}

export interface BossServiceNumber {
  id: string;
  ownerId?: string;
  name?: string;
  avatarId?: string;
  description?: string;
  memberRoomId?: string;
}

/** One team of the account, as the shared tenant record with its join time as text. */
export type TenantRelation = Omit<TenantSummary, 'joinTime'> & { joinTime?: string };

export interface CurrentTenantInfo {
  id: string;
  name: string;
  accountId?: string;
  shortName?: string;
  avatarId?: string;
  description?: string;
  unreadCount?: number;
  relationId?: string;
  openId?: string;
  bossServiceNumber: BossServiceNumber | null;
  officialServiceNumberId?: string;
  manageServiceNumberId?: string;
  systemRoomId?: string;
  joinTime?: string;
  isLastTenant?: boolean;
  employeeInfo: TenantEmployee | null;
}

export interface TenantContext {
  accountId: string;
  tenants: TenantRelation[];
  currentTenantId: string | null;
  currentTenantInfo: CurrentTenantInfo | null;
  currentEmployee: TenantEmployee | null;
}

export interface AuthSession {
  user: AuthUser;
  token: string;
  isNewUser: boolean;
  auth?: AuthContext;
  tenant?: TenantContext;
}

export interface LastAccount {
  accountId: string;
  name: string;
  avatarId?: string;
}
