// The team a signed-in account belongs to, as the backend's relation item describes it.
import { isObj, num, text, type Obj } from '@/utilities/values';

export interface TenantSummary {
  id: string;
  name: string;
  shortName?: string;
  avatarId?: string;
  description?: string;
  unreadCount?: number;
  accountId?: string;
  relationId?: string;
  openId?: string;
  bossServiceNumberId?: string;
  bossServiceNumberOwnerId?: string;
  bossServiceNumberName?: string;
  bossServiceNumberAvatarId?: string;
  bossServiceNumberDescription?: string;
  bossServiceNumberMemberRoomId?: string;
  officialServiceNumberId?: string;
  manageServiceNumberId?: string;
  systemRoomId?: string;
  joinTime?: unknown;
  isLastTenant?: boolean;
}

const COPIED = ['shortName', 'avatarId', 'description', 'accountId', 'relationId', 'openId', 'officialServiceNumberId', 'manageServiceNumberId', 'systemRoomId'] as const;
const BOSS: Array<[keyof TenantSummary, string]> = [
  ['bossServiceNumberId', 'id'], ['bossServiceNumberOwnerId', 'ownerId'], ['bossServiceNumberName', 'name'],
  ['bossServiceNumberAvatarId', 'avatarId'], ['bossServiceNumberDescription', 'description'], ['bossServiceNumberMemberRoomId', 'memberRoomId'],
];

export function mapTenantRelation(relation: unknown): TenantSummary {
  const r: Obj = isObj(relation) ? relation : {};
  const summary: TenantSummary = { id: text(r.id) ?? '', name: text(r.name) ?? '' };
  const out = summary as unknown as Record<string, unknown>;
  for (const key of COPIED) if (text(r[key])) out[key] = r[key];
  const unread = num(r.unreadCount);
  if (unread !== undefined) summary.unreadCount = unread;
  if (r.joinTime !== undefined && r.joinTime !== null) summary.joinTime = r.joinTime;
  if (typeof r.isLastTenant === 'boolean') summary.isLastTenant = r.isLastTenant;
  const boss = isObj(r.bossServiceNumber) ? r.bossServiceNumber : {};
  for (const [key, field] of BOSS) if (text(boss[field])) out[key] = boss[field];
  return summary;
}
