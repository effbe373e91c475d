// Which administration tabs a user may see, decided from the user's privilege on the team's boss service
// number (read from its member list) and, while that is still unknown, from the team's role.
export const ADMIN_TAB_IDS = ['settings', 'service', 'channels', 'webchat', 'entry', 'robot', 'quota', 'broadcast', 'tags'] as const;
export type AdminTabId = (typeof ADMIN_TAB_IDS)[number];

export type Privilege = 'Owner' | 'Manager' | 'Common';

export interface ServiceMemberLike {
  memberId?: string | null;
  accountId?: string | null;
  privilege?: string | null;
}

export interface PrivilegeInput {
  members: readonly ServiceMemberLike[];
  /** The current employee's id, its account id and the signed-in account id (any may be missing). */
  selfIds: readonly (string | null | undefined)[];
  employeeId?: string | null;
  ownerId?: string | null;
}

export function privilegeName(raw: string | null | undefined): Privilege {
  const value = (raw ?? '').trim().toLowerCase();
  return value === 'owner' ? 'Owner' : value === 'manager' ? 'Manager' : 'Common';
}

/** The user's privilege: the member row that is the user, else the boss service number's owner, else plain member. */
export function privilegeOf({ members, selfIds, employeeId, ownerId }: PrivilegeInput): Privilege {
  const ids = new Set(selfIds.map((id) => id?.trim()).filter((id): id is string => !!id));
  const own = members.find((m) => ids.has(m.memberId?.trim() ?? '') || ids.has(m.accountId?.trim() ?? ''));
  if (own) return privilegeName(own.privilege);
  const owner = ownerId?.trim();
  return owner && owner === employeeId?.trim() ? 'Owner' : 'Common';
}

/** Owners and managers see every tab, plain members only the team's home; unknown falls back on the team role. */
export function allowedTabs(privilege: Privilege | undefined, role: string | undefined): AdminTabId[] {
  const all = [...ADMIN_TAB_IDS];
  if (privilege === 'Owner' || privilege === 'Manager') return all;
  if (privilege === 'Common') return ['settings'];
  if (role === undefined || role === '' || role === 'owner') return all;
  return ['settings'];
}

/** The tab to show for a requested one: a tab that is not allowed (or not a tab at all) gives the home tab. */
export function shownTabOf(requested: string | undefined, allowed: readonly string[]): AdminTabId {
  return requested && allowed.includes(requested) ? (requested as AdminTabId) : 'settings';
}
