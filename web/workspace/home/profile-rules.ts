// What the personal home's profile card shows: the first value that any of its sources holds, the phone
// and the mail masked, and the checks of a new display name.
import type { AuthContext, AuthUser, TenantContext } from '@/auth/records';

export interface HomeProfile {
  /** Empty when no source names the user (shown as unnamed). */
  name: string;
  /** An avatar id, or an image address; empty when there is none. */
  avatar: string;
  phone: string;
  mail: string;
}

export interface HostUser {
  name?: string;
  avatarId?: string;
  avatar?: string;
}

const first = (...values: Array<string | null | undefined>): string => values.find((v) => typeof v === 'string' && v.trim() !== '')?.trim() ?? '';

export function homeProfileOf(auth: AuthContext | null, user: AuthUser | null, tenant: TenantContext | null, host?: HostUser | null): HomeProfile {
  const account = auth?.account as (AuthContext['account'] & { email?: string }) | undefined;
  const employee = tenant?.currentEmployee;
  return {
    name: first(account?.name, employee?.name, user?.name, host?.name),
    avatar: first(employee?.avatarId, account?.avatarId, host?.avatarId, host?.avatar, user?.avatar),
    phone: first(account?.mobile, user?.phone),
    mail: first(account?.email),
  };
}

/** "0912-345-678" → "091****5678"; fewer than seven digits are shown as given; nothing is "". */
export function maskPhone(phone: string): string {
  const digits = phone.replace(/\D/g, '');
  if (digits.length < 7) return phone;
  return `${digits.slice(0, 3)}****${digits.slice(-4)}`;
}

/** "agent@example.com" → "age***@example.com"; a text without both parts is shown as given. */
export function maskMail(mail: string): string {
  const at = mail.indexOf('@');
  const local = at > 0 ? mail.slice(0, at) : '';
  const domain = at > 0 ? mail.slice(at + 1) : '';
  if (!local || !domain) return mail;
  return `${Array.from(local).slice(0, 3).join('')}***@${domain}`;
}

export const NAME_MAX_LENGTH = 18;

/** Whole characters, so a cut never splits an emoji or a rare CJK character. */
export const nameLength = (text: string): number => Array.from(text).length;
export const capName = (text: string): string => Array.from(text).slice(0, NAME_MAX_LENGTH).join('');

export type NameCheck = { kind: 'empty' } | { kind: 'unchanged' } | { kind: 'tooLong' } | { kind: 'save'; name: string };

export function checkNewName(input: string, current: string): NameCheck {
  const name = input.trim();
  if (!name) return { kind: 'empty' };
  if (nameLength(name) > NAME_MAX_LENGTH) return { kind: 'tooLong' };
  if (name === current.trim()) return { kind: 'unchanged' };
  return { kind: 'save', name };
}

export type ScopeChannel = 'Line' | 'Apple';

export function boundChannels(items: ReadonlyArray<{ channel?: string }>): { line: boolean; apple: boolean } {
  return { line: items.some((item) => item.channel === 'Line'), apple: items.some((item) => item.channel === 'Apple') };
}

/** The avatar crop drawn into a square whose side is the smaller side of the crop, at least one pixel. */
export function cropSide(area: { width: number; height: number }): number {
  return Math.max(1, Math.round(Math.min(area.width, area.height)));
}

/** "photo.large.png" → "photo.large.jpg"; no name at all → "avatar.jpg". */
export function avatarFileName(name: string | undefined): string {
  if (!name) return 'avatar.jpg';
  const dot = name.lastIndexOf('.');
  return `${dot > 0 ? name.slice(0, dot) : name}.jpg`;
}
