// The people a task can take as members: the boss service number's members, else its member room's,
// else the team's employees; assistants never show as people. One fresh read of the team is tried
// when no source has anyone left to add.
import type { ServiceAssistant } from './service-assistants';
import { isAssistantId } from './service-assistants';

export interface MemberCandidate {
  id: string;
  name: string;
  avatar: string;
  accountId: string;
  role: 'member';
}

interface PersonRow {
  memberId?: string | null;
  id?: string | null;
  accountId?: string | null;
  status?: string | null;
  type?: string | null;
  name?: string | null;
  avatarId?: string | null;
}

export interface CandidateSources {
  serviceNumberMembers(serviceNumberId: string): Promise<PersonRow[]>;
  memberRoomMembers(memberRoomId: string): Promise<PersonRow[]>;
  employees(): Promise<PersonRow[]>;
  assistants(serviceNumberId: string): Promise<ServiceAssistant[]>;
  /** Reads the team afresh from the backend (the employees are read again afterwards). */
  refreshTeam(): Promise<unknown>;
}

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');
const USABLE = new Set(['enable', 'enabled', 'active']);
const usable = (status: unknown) => !text(status) || USABLE.has(text(status).toLowerCase());

function candidate(id: string, row: PersonRow): MemberCandidate {
  return { id, name: text(row.name) || text(row.accountId) || id, avatar: text(row.avatarId), accountId: text(row.accountId), role: 'member' };
}

export const serviceMemberCandidates = (rows: PersonRow[]): MemberCandidate[] =>
  rows.filter((r) => text(r.memberId) && usable(r.status)).map((r) => candidate(text(r.memberId), r));

export const roomMemberCandidates = (rows: PersonRow[]): MemberCandidate[] =>
  rows.filter((r) => text(r.memberId) && usable(r.status) && (!text(r.type) || text(r.type).toLowerCase() === 'user')).map((r) => candidate(text(r.memberId), r));

export const employeeCandidates = (rows: PersonRow[]): MemberCandidate[] =>
  rows.filter((r) => text(r.id) && usable(r.status)).map((r) => candidate(text(r.id), r));

/** Without repeated ids and without anything that is an assistant by id, or by name with an assistant's avatar or none. */
export function cleanCandidates(list: MemberCandidate[], assistants: ServiceAssistant[]): MemberCandidate[] {
  const assistantIds = new Set(assistants.flatMap((a) => [a.id.toLowerCase(), `asst-${a.id}`.toLowerCase()]));
  const isAssistant = (id: string) => !!id && (assistantIds.has(id.toLowerCase()) || isAssistantId(id));
  const seen = new Set<string>();
  return list.filter((c) => {
    if (seen.has(c.id)) return false;
    seen.add(c.id);
    if (isAssistant(c.id) || isAssistant(c.accountId)) return false;
    const name = c.name.trim().toLowerCase();
    return !assistants.some((a) => a.name.trim().toLowerCase() === name && (!c.avatar || c.avatar === a.avatar));
  });
}

/** The first source with someone not excluded, else the first that is not empty, else the last. */
export function chooseCandidates(sources: MemberCandidate[][], excluded: ReadonlySet<string>): MemberCandidate[] {
  return sources.find((s) => s.some((c) => !excluded.has(c.id))) ?? sources.find((s) => s.length > 0) ?? sources.at(-1) ?? [];
}

async function readAll(sources: CandidateSources, boss: { id: string; memberRoomId: string }) {
  const [service, room, employees, assistants] = await Promise.all([
    boss.id ? sources.serviceNumberMembers(boss.id) : Promise.resolve([]),
    boss.memberRoomId ? sources.memberRoomMembers(boss.memberRoomId) : Promise.resolve([]),
    sources.employees(),
    sources.assistants(boss.id),
  ]);
  return [serviceMemberCandidates(service), roomMemberCandidates(room), employeeCandidates(employees)].map((list) => cleanCandidates(list, assistants));
}

const uniqueIds = (list: MemberCandidate[]) => list.filter((c, i) => list.findIndex((o) => o.id === c.id) === i);

export async function readTaskMemberCandidates(
  sources: CandidateSources,
  boss: { id: string; memberRoomId: string },
  excludedIds: readonly string[] = [],
): Promise<MemberCandidate[]> {
  const excluded = new Set(excludedIds);
  try {
    let chosen = chooseCandidates(await readAll(sources, boss), excluded);
    if (!chosen.some((c) => !excluded.has(c.id))) {
      await sources.refreshTeam();
      chosen = chooseCandidates(await readAll(sources, boss), excluded);
    }
    return uniqueIds(chosen);
  } catch (error) {
    console.warn('[TaskMembers] error list member candidates', error);
    return [];
  }
}
