import type { TenantSummary } from './types';
import { isObj, num, text, type Obj } from './values';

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
