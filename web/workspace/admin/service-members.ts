// The boss service number's member list as the administration panel reads it from the backend. The panel's
// frame (the user's privilege) and its home tab (the rows) share one read, and a read begun a moment before
// the panel opened (the team panel sliding in, the pointer on the team room's panel button) is joined rather
// than asked again: the panel then opens with what it needs instead of asking only once it is drawn. The last
// answer stays held, so the home tab lists the members at once while it reads them again.
import { useAuthStore } from '@/auth/auth-store';
import { onSessionReset } from '@/auth/session-reset';
import { adminCall } from './admin-calls';
import { adminTeamOf, type AdminTeam } from './admin-team';
import { accountKeyOf } from './held-answers';
import type { RawMember } from './pages/team/member-rules';

/** A read begun at most this long ago counts as the panel's own read: its answer is not asked again. */
export const SHARED_READ_MS = 10_000;

interface Read {
  startedAt: number;
  answer: Promise<RawMember[]>;
  members?: RawMember[];
}

// By account and service number, and gone at sign-out: another account signed in on this page never sees this
// one's answers, and a read still under way then lands nowhere (its entry is no longer the one it checks).
const reads = new Map<string, Read>();
const held = new Map<string, RawMember[]>();
onSessionReset(() => {
  reads.clear();
  held.clear();
});

/** Whose members: the service number, and the signed-in user's ids (which account asks). */
export type MemberSource = Pick<AdminTeam, 'serviceNumberId' | 'selfIds'>;

const keyOf = (team: MemberSource) => accountKeyOf(team, team.serviceNumberId);

/** The members of the team's service number: a read begun within the shared time is joined; `again` always asks. */
export function readServiceMembers(team: MemberSource, { again = false }: { again?: boolean } = {}): Promise<RawMember[]> {
  const key = keyOf(team);
  const current = reads.get(key);
  if (current && !again && Date.now() - current.startedAt <= SHARED_READ_MS) return current.answer;
  const read: Read = {
    startedAt: Date.now(),
    answer: adminCall<RawMember[]>('listServiceNumberMembers', team.serviceNumberId).then((raw) => (Array.isArray(raw) ? raw : [])),
  };
  reads.set(key, read);
  read.answer.then(
    (members) => {
      read.members = members;
      if (reads.get(key) === read) held.set(key, members);
    },
    () => {
      // A failed read is never joined, and what was held before it is not shown as if it were current.
      if (reads.get(key) !== read) return;
      reads.delete(key);
      held.delete(key);
    },
  );
  return read.answer;
}

/** The answer of a read begun within the shared time, once it has come. */
export function sharedServiceMembers(team: MemberSource): RawMember[] | undefined {
  const current = reads.get(keyOf(team));
  return current && Date.now() - current.startedAt <= SHARED_READ_MS ? current.members : undefined;
}

/** The last answer read, however old. */
export function heldServiceMembers(team: MemberSource): RawMember[] | undefined {
  return held.get(keyOf(team));
}

/** Starts reading what the administration panel of the current team opens with, ahead of its opening. */
export function prefetchAdminPanel(): void {
  const { tenantContext, authContext } = useAuthStore.getState();
  const team = adminTeamOf(tenantContext, authContext);
  if (team.serviceNumberId) readServiceMembers(team).catch(() => undefined);
}
