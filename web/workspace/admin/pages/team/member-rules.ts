// The service number's members as the team's home lists them, and what the user may do to each row.
import { privilegeName, type Privilege } from '../../admin-tabs';

export interface MemberRow {
  memberId: string;
  accountId?: string;
  avatarId?: string;
  name: string;
  privilege: Privilege;
}

export interface RawMember {
  memberId?: string | null;
  accountId?: string | null;
  avatarId?: string | null;
  name?: string | null;
  privilege?: string | null;
  status?: string | null;
}

const ORDER: Record<Privilege, number> = { Owner: 0, Manager: 1, Common: 2 };
const DELETED = new Set(['delete', 'deleted']);

/** Rows without a member id or marked deleted are dropped; owners first, then managers, the server's order kept inside. */
export function memberRows(raw: readonly RawMember[]): MemberRow[] {
  const rows: MemberRow[] = [];
  for (const member of raw) {
    const memberId = member.memberId?.trim();
    if (!memberId || DELETED.has((member.status ?? '').trim().toLowerCase())) continue;
    const accountId = member.accountId?.trim() || undefined;
    rows.push({ memberId, accountId, avatarId: member.avatarId || undefined, name: member.name?.trim() || accountId || memberId, privilege: privilegeName(member.privilege) });
  }
  return rows.map((row, index) => ({ row, index })).sort((a, b) => ORDER[a.row.privilege] - ORDER[b.row.privilege] || a.index - b.index).map(({ row }) => row);
}

const SHOWN: readonly (keyof MemberRow)[] = ['memberId', 'accountId', 'avatarId', 'name', 'privilege'];

/** Whether a list read again shows the same as the one on screen: same count, and row by row the same shown fields. */
export function sameRows(shown: readonly MemberRow[], read: readonly MemberRow[]): boolean {
  return shown.length === read.length && shown.every((row, i) => SHOWN.every((field) => row[field] === read[i]![field]));
}

export type MemberAction = 'promote' | 'demote' | 'remove';

/** The actions the user may take on a row: never on their own row; owners manage roles; removal stops at owners. */
export function memberActions(user: Privilege, row: MemberRow, isSelf: boolean): MemberAction[] {
  if (isSelf) return [];
  const actions: MemberAction[] = [];
  if (user === 'Owner' && row.privilege === 'Common') actions.push('promote');
  if (user === 'Owner' && row.privilege === 'Manager') actions.push('demote');
  if (row.privilege !== 'Owner' && (user === 'Owner' || (user === 'Manager' && row.privilege === 'Common'))) actions.push('remove');
  return actions;
}
