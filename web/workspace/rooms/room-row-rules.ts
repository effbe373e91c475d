// What one row of the room list shows: the unread badge, the time, the status tag, the avatar, and
// which actions its menu offers.
import type { ChatRoom } from '@/data/records';
import { asObject, str } from '@/utilities/json-values';
import type { EmployeeEntry } from '../chat/previews/context';
import { isAvatarAddress } from '@/ui/avatar-url';
import {
  isEndedSession, isGroupRoom, isPersonalRoom, isRobotServedRoom, isServiceLikeRoom, isServiceRoom, isSystemRoom, isTeamRoom,
} from '@/data/records/room-model';

/** The unread badge's text, or none: robot-served rooms and read rooms carry no badge. */
export function unreadBadgeText(room: Pick<ChatRoom, 'unreadCount' | 'sessionStatus' | 'roomType'>): string | null {
  const count = room.unreadCount ?? 0;
  if (isRobotServedRoom(room) || !(count > 0)) return null;
  return count > 99 ? '99+' : String(count);
}

type TimeTranslate = (key: string, options?: Record<string, unknown>) => string;

const two = (value: number): string => String(value).padStart(2, '0');
const midnight = (date: Date): number => new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
const DAY_MS = 86_400_000;

/** The row's time: clock time today, then yesterday, the day before, a weekday, a date. */
export function roomTimeText(room: Pick<ChatRoom, 'updateTime' | 'time'>, now: Date, t: TimeTranslate): string {
  if (!room.updateTime) return room.time ?? '';
  const parsed = Date.parse(room.updateTime);
  if (Number.isNaN(parsed)) return room.updateTime;
  const date = new Date(parsed);
  const clock = `${two(date.getHours())}:${two(date.getMinutes())}`;
  // Days between local midnights; rounding absorbs the hour a daylight-saving change adds or takes.
  const days = Math.round((midnight(now) - midnight(date)) / DAY_MS);
  if (days === 0) return clock;
  if (days === 1) return t('list.time.yesterday', { time: clock });
  if (days === 2) return t('list.time.dayBeforeYesterday', { time: clock });
  if (days >= 3 && days <= 6) return t(`list.time.weekday.${date.getDay()}`);
  const monthDay = `${two(date.getMonth() + 1)}/${two(date.getDate())}`;
  return date.getFullYear() === now.getFullYear() ? monthDay : `${date.getFullYear()}/${monthDay}`;
}

export const ROOM_AVATAR_COLORS = [
  '#4f46e5', '#2563eb', '#0ea5e9', '#10b981', '#16a34a', '#f59e0b', '#d97706', '#ef4444', '#dc2626', '#f472b6', '#8b5cf6', '#6366f1',
] as const;

/** A colour that stays the same for a room: a 32-bit string hash of its id (or name) over the palette. */
export function avatarHashColor(key: string): string {
  let hash = 0;
  for (let i = 0; i < key.length; i += 1) hash = (Math.imul(hash, 31) + key.charCodeAt(i)) | 0;
  return ROOM_AVATAR_COLORS[Math.abs(hash) % ROOM_AVATAR_COLORS.length]!;
}

export interface RowAvatar {
  imageUrl?: string;
  avatarId?: string;
  fallbackText: string;
  fallbackBackground?: string;
  contain: boolean;
}

/** The avatar of a row; the team room wears the team's picture. */
export function rowAvatar(room: ChatRoom, displayName: string, teamAvatar: string | undefined): RowAvatar {
  const source = (isTeamRoom(room) && teamAvatar) || room.avatar || '';
  const isAddress = isAvatarAddress(source);
  const serviceLike = isServiceLikeRoom(room);
  const loading = room.hydrationStatus === 'loading' && !room.name?.trim();
  const fallbackText = loading ? '' : serviceLike ? displayName : room.avatarText || displayName;
  // A customer without a colour of its own gets the avatar's colour for its initials.
  const fallbackBackground = serviceLike ? room.avatarBg : room.avatarBg || avatarHashColor(room.id || displayName);
  return {
    ...(source ? (isAddress ? { imageUrl: source } : { avatarId: source }) : {}),
    fallbackText,
    ...(fallbackBackground ? { fallbackBackground } : {}),
    contain: isSystemRoom(room),
  };
}

/** Favourite and VIP belong to service rooms of a known customer. */
export function allowsFavorite(room: Pick<ChatRoom, 'roomType' | 'bffType' | 'contactType'>): boolean {
  const service = isServiceRoom(room) || room.bffType === 'services';
  return service && room.contactType !== 'anonymous';
}

export type StatusTag = { kind: 'robot' } | { kind: 'serving'; name?: string };

export interface Viewer {
  employeeId?: string | null;
  accountId?: string | null;
}

/** A directory entry by account id, id or personal room id. */
export function findEmployee(directory: readonly EmployeeEntry[], id: string | undefined): EmployeeEntry | undefined {
  if (!id) return undefined;
  return directory.find((entry) => entry.accountId === id) ?? directory.find((entry) => entry.id === id) ?? directory.find((entry) => entry.personRoomId === id);
}

const AGENT_KEYS = ['agentId', 'acceptorId', 'sponsorId'] as const;

/** The ids a service event in the last message names, its nested content read as well. */
function lastMessageAgentIds(lastMessage: string | undefined): string[] {
  const outer = asObject(lastMessage);
  if (!outer) return [];
  const inner = asObject(outer.content);
  const ids: string[] = [];
  for (const key of AGENT_KEYS) {
    for (const source of [outer, inner]) {
      const id = str(source?.[key]);
      if (id) ids.push(id);
    }
  }
  return ids;
}

/** Who serves the room: the directory's name of the agent, else the room's own, else from the last message. */
export function agentNameOf(room: ChatRoom, directory: readonly EmployeeEntry[]): string | undefined {
  const byAgent = str(findEmployee(directory, room.agentId)?.name);
  if (byAgent) return byAgent;
  const own = str(room.agentName);
  if (own) return own;
  for (const id of lastMessageAgentIds(room.lastMessage)) {
    const name = str(findEmployee(directory, id)?.name);
    if (name) return name;
  }
  return undefined;
}

/** The tag beside the title: robot service, or someone else's service; none for one's own or none at all. */
export function statusTagOf(room: ChatRoom, tab: string, viewer: Viewer, directory: readonly EmployeeEntry[]): StatusTag | null {
  if (isTeamRoom(room) || isSystemRoom(room) || isPersonalRoom(room) || isGroupRoom(room)) return null;
  if (isRobotServedRoom(room)) return tab === 'robot' ? null : { kind: 'robot' };
  if (isEndedSession(room.sessionStatus) || room.sessionStatus !== 'AgentActive') return null;
  // The service may name its agent by employee id or by account id: either one is the viewer's own service.
  const agent = room.agentId?.trim();
  if (agent && (agent === viewer.employeeId?.trim() || agent === viewer.accountId?.trim())) return null;
  const name = agentNameOf(room, directory);
  return name ? { kind: 'serving', name } : { kind: 'serving' };
}
