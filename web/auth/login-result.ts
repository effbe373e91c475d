// Turns a backend login answer (OTP, QR, remembered and LINE logins) into an AuthSession.
import type {
  AuthSession,
  BossServiceNumber,
  CurrentTenantInfo,
  TenantContext,
  TenantEmployee,
  TenantRelation,
} from './records';
import { mapTenantRelation } from './tenant-relation';
import { bossServiceNumberOf, signedInSession, tenantInfoFromRelation } from './normalise-session';

type Raw = Record<string, unknown>;

export interface LoginResult {
  accountId?: unknown;
  tokenId?: unknown;
  name?: unknown;
  mobile?: unknown;
  countryCode?: unknown;
  loginType?: unknown;
  onlineId?: unknown;
  personRoomId?: unknown;
  systemAccountId?: unknown;
  loginStatus?: unknown;
  isMute?: unknown;
  accountType?: unknown;
  isInitial?: unknown;
  lastTenantId?: unknown;
  tenantRelations?: unknown;
  currentTenantInfo?: unknown;
  currentEmployeeInfo?: unknown;
}

const DEFAULT_TENANT_NAME = '团队';
const DEFAULT_USER_NAME = '用户';
const INCOMPLETE = '扫码登录返回数据不完整：';

const isRecord = (v: unknown): v is Raw => typeof v === 'object' && v !== null && !Array.isArray(v);
const text = (v: unknown): string | undefined =>
  typeof v === 'string' ? v : typeof v === 'number' ? String(v) : undefined;
const nonBlank = (v: unknown): string | undefined => {
  const t = text(v);
  return t !== undefined && t.trim() !== '' ? t : undefined;
};
const num = (v: unknown): number | undefined => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);
const bool = (v: unknown): boolean | undefined => (typeof v === 'boolean' ? v : undefined);

/** Whether a login answer carries a session: status "Agree", or no status but a token and an account. */
export function loginResultHasSession(result: LoginResult): boolean {
  const status = text(result.loginStatus);
  if (status) return status === 'Agree';
  return nonBlank(result.tokenId) !== undefined && nonBlank(result.accountId) !== undefined;
}

function mapBoss(raw: unknown): BossServiceNumber | null {
  if (!isRecord(raw) || !nonBlank(raw.id)) return null;
  return {
    id: text(raw.id)!,
    ownerId: text(raw.ownerId),
    name: text(raw.name),
    avatarId: text(raw.avatarId),
    description: text(raw.description),
    memberRoomId: text(raw.memberRoomId),
  };
}

/** A relation of a login answer or of the relation list: `unReadCount` spelling too, join time as text. */
export function mapRelation(raw: Raw, info?: Raw): TenantRelation {
  const summary = mapTenantRelation(raw);
  const infoAccount = info && text(info.id) === summary.id ? text(info.accountId) : undefined;
  return {
    ...summary,
    unreadCount: summary.unreadCount ?? num(raw.unReadCount),
    accountId: summary.accountId ?? infoAccount,
    joinTime: raw.joinTime === undefined || raw.joinTime === null ? undefined : String(raw.joinTime),
  };
}

/** An employee record of a login answer or profile read, inside `tenantId`. */
export function mapEmployee(raw: Raw, tenantId: string, accountId: string): TenantEmployee {
  return {
    id: text(raw.id) ?? '',
    accountId: nonBlank(raw.accountId) ?? accountId,
    tenantId,
    name: text(raw.name) ?? '',
    channel: text(raw.channel),
    personRoomId: text(raw.personRoomId),
    joinType: text(raw.joinType),
    status: text(raw.status),
    avatarId: text(raw.avatarId),
  };
}

/** Checks the keys a session needs; throws the texts the login screens show. */
export function validateLoginResult(result: LoginResult): void {
  const required = ['accountId', 'tokenId', 'personRoomId', 'systemAccountId', 'isInitial'] as const;
  const missing = required.filter((key) => result[key] === undefined || result[key] === null);
  if (missing.length) throw new Error(`${INCOMPLETE}缺少 key ${missing.join(', ')}`);
  const invalid: string[] = required
    .slice(0, 4)
    .filter((key) => typeof result[key] !== 'string' || (result[key] as string).trim() === '');
  if (typeof result.isInitial !== 'boolean') invalid.push('isInitial');
  if (invalid.length) throw new Error(`${INCOMPLETE}字段值无效 ${invalid.join(', ')}`);
  if (pickCurrentTenantId(result, relationsOf(result)) === null) throw new Error(`${INCOMPLETE}缺少 currentTenantId`);
}

function relationsOf(result: LoginResult): TenantRelation[] {
  const info = isRecord(result.currentTenantInfo) ? result.currentTenantInfo : undefined;
  const list = Array.isArray(result.tenantRelations) ? result.tenantRelations : [];
  return list.filter(isRecord).map((r) => mapRelation(r, info));
}

function pickCurrentTenantId(result: LoginResult, relations: TenantRelation[]): string | null {
  const info = isRecord(result.currentTenantInfo) ? result.currentTenantInfo : undefined;
  return (
    nonBlank(info?.id) ??
    nonBlank(result.lastTenantId) ??
    relations.find((r) => r.isLastTenant)?.id ??
    relations[0]?.id ??
    null
  );
}

function buildTenantInfo(
  info: Raw | undefined,
  relation: TenantRelation | undefined,
  employee: TenantEmployee | null,
): CurrentTenantInfo | null {
  if (!info) return relation ? tenantInfoFromRelation(relation, employee) : null;
  const pick = <K extends keyof TenantRelation>(key: K, raw: unknown) => text(raw) ?? (relation?.[key] as string | undefined);
  const boss = mapBoss(info.bossServiceNumber) ?? (relation ? bossServiceNumberOf(relation) : null);
  return {
    id: text(info.id) ?? relation?.id ?? '',
    name: nonBlank(info.name) ?? (relation?.name || DEFAULT_TENANT_NAME),
    accountId: pick('accountId', info.accountId),
    shortName: pick('shortName', info.shortName),
    avatarId: pick('avatarId', info.avatarId),
    description: pick('description', info.description),
    unreadCount: num(info.unreadCount) ?? relation?.unreadCount,
    relationId: pick('relationId', info.relationId),
    openId: pick('openId', info.openId),
    bossServiceNumber: boss,
    officialServiceNumberId: pick('officialServiceNumberId', info.officialServiceNumberId),
    manageServiceNumberId: pick('manageServiceNumberId', info.manageServiceNumberId),
    systemRoomId: pick('systemRoomId', info.systemRoomId),
    joinTime: info.joinTime != null ? String(info.joinTime) : relation?.joinTime,
    isLastTenant: bool(info.isLastTenant) ?? relation?.isLastTenant,
    employeeInfo: employee,
  };
}

/**
 * Builds the session of a login answer. `typedPhone` is the number the user typed (OTP login),
 * used when the answer has no mobile.
 */
export function buildSessionFromLoginResult(result: LoginResult, typedPhone?: string): AuthSession {
  validateLoginResult(result);
  const accountId = text(result.accountId)!;
  const token = text(result.tokenId)!;
  const name = nonBlank(result.name);
  const isNewUser = name === undefined;
  const info = isRecord(result.currentTenantInfo) ? result.currentTenantInfo : undefined;
  const tenants = relationsOf(result);
  const currentTenantId = pickCurrentTenantId(result, tenants);
  const relation = tenants.find((t) => t.id === currentTenantId);

  const employeeRaw =
    isRecord(result.currentEmployeeInfo) && nonBlank(result.currentEmployeeInfo.id)
      ? result.currentEmployeeInfo
      : isRecord(info?.employeeInfo)
        ? (info!.employeeInfo as Raw)
        : undefined;
  const currentEmployee = currentTenantId && employeeRaw ? mapEmployee(employeeRaw, currentTenantId, accountId) : null;
  const currentTenantInfo = buildTenantInfo(info, relation, currentEmployee);

  const tenant: TenantContext = { accountId, tenants, currentTenantId, currentTenantInfo, currentEmployee };
  const mobile = text(result.mobile) || typedPhone || '';
  const lastTenant = tenants.find((t) => t.id === text(result.lastTenantId)) ?? tenants[0];
  const userTenant = currentTenantInfo
    ? { id: currentTenantInfo.id, name: currentTenantInfo.name || DEFAULT_TENANT_NAME }
    : lastTenant
      ? { id: lastTenant.id, name: lastTenant.name || DEFAULT_TENANT_NAME }
      : { id: nonBlank(result.lastTenantId) ?? 'unknown', name: DEFAULT_TENANT_NAME };

  return signedInSession({
    user: {
      id: accountId,
      name: name ?? DEFAULT_USER_NAME,
      phone: mobile,
      lineId: text(result.onlineId),
      tenantId: userTenant.id,
      tenantName: userTenant.name,
    },
    token,
    isNewUser,
    account: {
      id: accountId,
      name: name ?? DEFAULT_USER_NAME,
      mobile,
      countryCode: text(result.countryCode),
      onlineId: text(result.onlineId),
      personRoomId: text(result.personRoomId),
      systemAccountId: text(result.systemAccountId),
      loginType: text(result.loginType),
      loginStatus: text(result.loginStatus),
      isMute: bool(result.isMute),
      accountType: text(result.accountType),
      isInitial: Boolean(result.isInitial),
    },
    tenant,
  });
}
