// The people an event line may name (members added or removed, the agent who started or stopped a
// service, the sponsor of a handover), looked up for a whole page of messages at once: one statement,
// read with the page itself in one trip, whatever the page's length; never a query per message.
import { isAssistantId } from '../../content/names';
import type { DirectoryEntry } from '../../content/types';
import { asObject, pick, str, textList, type Obj } from '@/utilities/json-values';
import type { DbClient, DbParam, DbStatement } from '@/transport/db-client';
import type { Row } from './message-rows';

const MEMBER_EVENTS = new Set(['RoomMemberAdd', 'RoomMemberDelete', 'RoomMemberExit']);
export const SESSION_EVENTS = new Set([
  'AgentStart', 'AgentStop', 'SessionAutoTransfer', 'SessionMakeTransfer', 'SessionTransfer', 'TransferStart', 'TransferComplete',
  ...MEMBER_EVENTS,
]);
const TRANSFER_EVENTS = new Set(['SessionAutoTransfer', 'SessionMakeTransfer', 'SessionTransfer', 'TransferStart', 'TransferComplete']);

/** The event a stored content names: its event, the inner content's event or status, else its status. */
export function eventNameOfContent(content: unknown): string | undefined {
  const outer = asObject(content);
  if (!outer) return undefined;
  const inner = asObject(outer.content) ?? {};
  return pick([outer], ['event']) ?? pick([inner], ['event', 'status']) ?? pick([outer], ['status']);
}

interface Need {
  key: string;
  roomId: string;
  member: boolean;
  transfer: boolean;
  /** Ids in lookup order with the role they play. */
  ids: Array<{ id: string; target: boolean }>;
  fallbackId?: string;
}

const idsOf = (sources: Obj[], keys: string[]): string[] => {
  const out: string[] = [];
  for (const key of keys) for (const source of sources) {
    const id = str(source[key]);
    if (id) out.push(id);
  }
  return out;
};

export interface DirectoryInput {
  key: string;
  roomId: string;
  senderId?: string;
  content: unknown;
}

/** What a message needs looked up, or null when its content names no person event. */
export function directoryNeedOf(input: DirectoryInput): Need | null {
  const outer = asObject(input.content);
  const event = outer ? eventNameOfContent(outer) : undefined;
  if (!outer || !event || !SESSION_EVENTS.has(event)) return null;
  const inner = asObject(outer.content) ?? {};
  const sources = [inner, outer];
  if (MEMBER_EVENTS.has(event)) {
    const memberIds = [...textList(inner.memberIds), ...textList(outer.memberIds)];
    const actorKeys = event === 'RoomMemberAdd' ? ['operatorId', 'inviteId', 'memberId'] : event === 'RoomMemberDelete' && memberIds.length ? ['operatorId', 'memberId'] : ['operatorId'];
    const targets = memberIds.length ? memberIds : idsOf(sources, ['memberId']);
    return {
      key: input.key, roomId: input.roomId, member: true, transfer: false,
      ids: [...idsOf(sources, actorKeys).map((id) => ({ id, target: false })), ...targets.map((id) => ({ id, target: true }))],
    };
  }
  const candidates = [
    ...(input.senderId ? [input.senderId] : []),
    ...idsOf(sources, ['agentId', 'acceptorId', 'sponsorId', 'operatorId', 'inviteId', 'memberId']),
    ...textList(inner.memberIds), ...textList(outer.memberIds),
  ];
  return {
    key: input.key, roomId: input.roomId, member: false, transfer: TRANSFER_EVENTS.has(event),
    ids: candidates.map((id) => ({ id, target: false })), fallbackId: input.senderId ?? idsOf(sources, ['agentId'])[0],
  };
}

const twin = (id: string): string | undefined =>
  id.startsWith('Asst_') ? `Assst_${id.slice(5)}` : id.startsWith('Assst_') ? `Asst_${id.slice(6)}` : undefined;

const json = (values: Iterable<string>): string => JSON.stringify([...new Set(values)]);

interface Lookups {
  rooms: Map<string, Row>;
  roomMembers: Row[];
  employees: Row[];
  tenantMembers: Row[];
  assistants: Map<string, string>;
  contacts: Row[];
}

const ID_KEYS = ['agentId', 'acceptorId', 'sponsorId', 'operatorId', 'inviteId', 'memberId'];
const tenantClause = (column: string) => `(${column} = ? OR ${column} IS NULL OR ? IS NULL)`;
// One reference to `ids` per source, whatever the number of columns: SQLite codes the CTE chain behind `ids` (the
// page itself, for a page's lookup) again at every reference, and preparing fourteen of them cost 25-40 ms
// against under 2 ms for the whole read. The columns are qualified, since `ids` has an `id` of its own.
const ANY_IN_IDS = (table: string, columns: string[]) => `EXISTS (SELECT 1 FROM ids WHERE ids.id IN (${columns.map((c) => `${table}.${c}`).join(', ')}))`;
/** Every id the lookups may need, with the other spelling of an assistant's id; `raw(id)` and `rooms(id)` are given. */
const IDS_CTE =
  "ids(id) AS MATERIALIZED (SELECT id FROM raw WHERE id IS NOT NULL AND id <> '' " +
  "UNION SELECT 'Assst_' || substr(id, 6) FROM raw WHERE substr(id, 1, 5) = 'Asst_' " +
  "UNION SELECT 'Asst_' || substr(id, 7) FROM raw WHERE substr(id, 1, 6) = 'Assst_' " +
  'UNION SELECT agent_id FROM chat_rooms WHERE id IN (SELECT id FROM rooms) AND agent_id IS NOT NULL)';

/**
 * The rooms' agents and the six sources of names in one statement (one trip over the bridge), each row tagged
 * with its source; `with` defines `raw(id)` (the ids asked for) and `rooms(id)`.
 */
function lookupStatement(tenantId: string | null, withClause: string, withParams: DbParam[]): DbStatement {
  return {
    sql:
      `WITH ${withClause}, ${IDS_CTE} ` +
      "SELECT 'room' AS src, id AS c1, agent_id AS c2, agent_name AS c3, NULL AS c4, NULL AS c5, NULL AS c6, NULL AS c7, NULL AS c8 " +
      'FROM chat_rooms WHERE id IN (SELECT id FROM rooms) ' +
      "UNION ALL SELECT 'member', room_id, member_id, account_id, open_id, user_info_id, user_info_open_id, user_info_name, type " +
      `FROM room_members WHERE room_id IN (SELECT id FROM rooms) AND ${tenantClause('tenant_id')} AND ${ANY_IN_IDS('room_members', ['member_id', 'account_id', 'open_id', 'user_info_id', 'user_info_open_id'])} ` +
      "UNION ALL SELECT 'employee', id, account_id, person_room_id, name, NULL, NULL, NULL, NULL FROM tenant_employees " +
      `WHERE ${tenantClause('tenant_id')} AND COALESCE(is_deleted, 0) = 0 AND ${ANY_IN_IDS('tenant_employees', ['id', 'account_id', 'person_room_id'])} ` +
      "UNION ALL SELECT 'tenantMember', member_id, account_id, user_id, room_id, name, NULL, NULL, NULL FROM tenant_members " +
      `WHERE ${tenantClause('tenant_id')} AND ${ANY_IN_IDS('tenant_members', ['member_id', 'account_id', 'user_id'])} ` +
      "UNION ALL SELECT 'assistant', assistant_id, name, NULL, NULL, NULL, NULL, NULL, NULL FROM tenant_assistant_cache " +
      `WHERE ${tenantClause('tenant_id')} AND ${ANY_IN_IDS('tenant_assistant_cache', ['assistant_id'])} ` +
      "UNION ALL SELECT 'contact', contact_id, account_id, line_group_id, line_group_room_id, name, alias, raw_name, NULL FROM line_group_contact_relations " +
      `WHERE ${ANY_IN_IDS('line_group_contact_relations', ['contact_id', 'account_id'])}`,
    params: [...withParams, tenantId, tenantId, tenantId, tenantId, tenantId, tenantId, tenantId, tenantId],
  };
}

/**
 * The lookups of a page of messages read in the same trip as the page: the ids come from the page's own rows
 * in SQL (every id an event line may name, a superset of what the lines need; the names are picked per line
 * afterwards). `page` is the page's statement; its rows need `room_id`, `sender_id` and `content`.
 */
export function pageLookupStatement(tenantId: string | null, page: DbStatement): DbStatement {
  const keys = [...ID_KEYS, 'memberIds'].map((k) => `'${k}'`).join(', ');
  const events = [...SESSION_EVENTS].map((e) => `'${e}'`).join(', ');
  const named = ['$.event', '$.content.event', '$.content.status', '$.status'].map((at) => `json_extract(content, '${at}') IN (${events})`).join(' OR ');
  // Only the lines that may name a person: the keys are looked for in the text first, so a long text is never
  // parsed; json_tree then walks a line's whole content (the keys at any depth, each element of a member list).
  const withClause =
    `page AS MATERIALIZED (${page.sql}), ` +
    'lines AS (SELECT sender_id, content FROM page WHERE CASE WHEN (instr(content, \'"event"\') > 0 OR instr(content, \'"status"\') > 0) ' +
    `AND json_valid(content) THEN json_type(content) = 'object' AND (${named}) ELSE 0 END), ` +
    `raw(id) AS (SELECT sender_id FROM lines UNION SELECT t.value FROM lines, json_tree(lines.content) t ` +
    `WHERE t.atom IS NOT NULL AND (t.key IN (${keys}) OR t.path LIKE '%.memberIds')), ` +
    'rooms(id) AS (SELECT DISTINCT room_id FROM page)';
  return lookupStatement(tenantId, withClause, page.params);
}

function lookupsOf(union: readonly Row[]): Lookups {
  const of = (src: string, columns: string[]): Row[] =>
    union.filter((r) => r.src === src).map((r) => Object.fromEntries(columns.map((c, i) => [c, r[`c${i + 1}`]])));
  const roomMembers = of('member', ['room_id', 'member_id', 'account_id', 'open_id', 'user_info_id', 'user_info_open_id', 'user_info_name', 'type']);
  const employees = of('employee', ['id', 'account_id', 'person_room_id', 'name']);
  const tenantMembers = of('tenantMember', ['member_id', 'account_id', 'user_id', 'room_id', 'name']);
  const assistants = of('assistant', ['assistant_id', 'name']);
  const contacts = of('contact', ['contact_id', 'account_id', 'line_group_id', 'line_group_room_id', 'name', 'alias', 'raw_name']);
  return {
    rooms: new Map(of('room', ['id', 'agent_id', 'agent_name']).map((r) => [String(r.id), r])),
    roomMembers,
    employees,
    tenantMembers,
    assistants: new Map(assistants.filter((a) => str(a.name)).map((a) => [String(a.assistant_id), String(a.name)])),
    contacts,
  };
}

const matches = (row: Row, id: string, columns: string[]) => columns.some((c) => row[c] === id);

function assistantName(lookups: Lookups, id: string): string | undefined {
  return lookups.assistants.get(id) ?? lookups.assistants.get(twin(id) ?? '');
}

function entryFor(lookups: Lookups, need: Need, id: string, target: boolean): DirectoryEntry | undefined {
  const member = lookups.roomMembers.find(
    (m) => m.room_id === need.roomId && matches(m, id, ['member_id', 'account_id', 'open_id', 'user_info_id', 'user_info_open_id']),
  );
  const memberType = (str(member?.type) ?? '').toLowerCase().replace(/[_\s-]/g, '');
  if (isAssistantId(id) || memberType === 'assistant') {
    const name = assistantName(lookups, id);
    return name ? { id, name } : undefined;
  }
  const employee = lookups.employees.find((e) => matches(e, id, ['id', 'account_id', 'person_room_id']));
  const employeeEntry = employee && str(employee.name)
    ? { id: String(employee.id), accountId: str(employee.account_id), personRoomId: str(employee.person_room_id), name: String(employee.name) }
    : undefined;
  const tenantMember = lookups.tenantMembers.find((t) => matches(t, id, ['member_id', 'account_id', 'user_id']));
  const contact = target || memberType === 'user' || !member
    ? lookups.contacts.find((c) => matches(c, id, ['contact_id', 'account_id']))
    : undefined;
  const contactName = contact ? (str(contact.name) ?? str(contact.alias) ?? str(contact.raw_name)) : undefined;
  const memberName = str(member?.user_info_name);
  const tenantMemberName = str(tenantMember?.name);
  if (!need.member && employeeEntry) return { ...employeeEntry, id };
  const name = (target && memberType === 'user' ? contactName : undefined) ?? memberName ?? tenantMemberName ?? employeeEntry?.name ?? assistantName(lookups, id) ?? (target || !member ? contactName : undefined);
  if (!name) return undefined;
  return { id, accountId: str(member?.account_id) ?? str(tenantMember?.account_id) ?? employeeEntry?.accountId, name };
}

function directoryOf(lookups: Lookups, need: Need): DirectoryEntry[] {
  const seen = new Set<string>();
  const out: DirectoryEntry[] = [];
  const ids = [...need.ids];
  const agent = need.transfer ? str(lookups.rooms.get(need.roomId)?.agent_id) : undefined;
  if (agent) ids.push({ id: agent, target: false });
  for (const { id, target } of ids) {
    if (seen.has(id)) continue;
    const entry = entryFor(lookups, need, id, target);
    if (!entry) continue;
    const keys = [entry.id, entry.accountId, entry.personRoomId].filter((k): k is string => !!k);
    const all = keys.flatMap((k) => [k, twin(k)].filter((v): v is string => !!v));
    if (all.some((k) => seen.has(k))) continue;
    all.forEach((k) => seen.add(k));
    out.push(Object.fromEntries(Object.entries(entry).filter(([, v]) => v !== undefined)) as DirectoryEntry);
  }
  const agentName = str(lookups.rooms.get(need.roomId)?.agent_name);
  if (out.length === 0 && !need.member && agentName && need.fallbackId) out.push({ id: need.fallbackId, name: agentName });
  return out;
}

/** Directory per input key from lookups already read; inputs without a person event get none. */
export function directoriesFrom(lookupRows: readonly Row[], inputs: DirectoryInput[]): Map<string, DirectoryEntry[]> {
  const out = new Map<string, DirectoryEntry[]>();
  const needs = inputs.map(directoryNeedOf).filter((n): n is Need => n !== null);
  if (needs.length === 0) return out;
  const lookups = lookupsOf(lookupRows);
  for (const need of needs) out.set(need.key, directoryOf(lookups, need));
  return out;
}

/** Directory per input key; inputs without a person event get none (and cost no query). */
export async function resolveDirectories(db: DbClient, tenantId: string | null, inputs: DirectoryInput[]): Promise<Map<string, DirectoryEntry[]>> {
  const needs = inputs.map(directoryNeedOf).filter((n): n is Need => n !== null);
  if (needs.length === 0) return new Map();
  const ids = json(needs.flatMap((n) => n.ids.map((i) => i.id)));
  const statement = lookupStatement(tenantId, 'raw(id) AS (SELECT value FROM json_each(?)), rooms(id) AS (SELECT value FROM json_each(?))', [ids, json(needs.map((n) => n.roomId))]);
  return directoriesFrom(await db.query(statement.sql, statement.params), inputs);
}
