// @vitest-environment node
// Requests of work begun in one team while a team switch moves the session to another, against the development
// backend and its request log: each request goes out in the team its work began in or not at all, and a read
// answered after the switch is dropped.
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { appConfig } from './appConfig';
import { installAuthSnapshotSource } from './authSnapshot';
import { bffRequest } from './bff';
import { chatRoomOperations, tenantOperations } from './operations';
import { bindToTeam, isTeamChanged, pinTeam } from './team-pin';
import { startFakeBackend, waitForLog, type FakeBackend } from './testing/fakeBackend';

const A = 'tenant-demo-1';
const B = 'tenant-demo-2';
const read = chatRoomOperations.listMyChatRooms;
const change = tenantOperations.switchTenant;

let backend: FakeBackend;
let token = '';
let shown: string | null = A;

const ask = (op: typeof read, variables: Record<string, unknown>, headers?: Record<string, string>) =>
  bffRequest({ operationName: op.operationName, query: op.query, variables, headers });
const readRooms = (headers?: Record<string, string>) => ask(read, { request: { pageSize: 15, refreshTime: 0 } }, headers);
const switchBack = () => ask(change, { tenantId: A });

/** The work of a caller: a backend object whose method asks, through itself, after a pause of its own. */
const api = {
  async readRooms(gate: Promise<void>) {
    await gate;
    return this.readRoomsNow();
  },
  readRoomsNow: () => readRooms(),
  switchBack: () => switchBack(),
};

interface Row {
  name: string;
  /** The team shown when the work begins. */
  begin: string | null;
  /** How the work starts its request; `gate` opens after the switch. */
  run: (gate: Promise<void>) => Promise<unknown>;
  /** When the shown team changes: before the request leaves, or while the backend holds the answer. */
  switchWhen: 'before-send' | 'in-flight';
  /** The operation the work asks. */
  op: string;
  /** The team header the backend saw, or null when nothing was sent. */
  header: string | null;
  outcome: 'answered' | 'dropped';
}

const bound = (gate: Promise<void>) => bindToTeam(api, pinTeam()).readRooms(gate);

const rows: Row[] = [
  { name: 'bound work begun in A, sending after the switch to B, sends nothing', begin: A, run: bound, switchWhen: 'before-send', op: read.operationName, header: null, outcome: 'dropped' },
  { name: 'bound work begun in A, answered after the switch to B, is sent in A and dropped', begin: A, run: () => bindToTeam(api, pinTeam()).readRoomsNow(), switchWhen: 'in-flight', op: read.operationName, header: A, outcome: 'dropped' },
  { name: 'a plain read started in A, answered after the switch to B, is sent in A and dropped', begin: A, run: () => readRooms(), switchWhen: 'in-flight', op: read.operationName, header: A, outcome: 'dropped' },
  { name: 'a change started in A still answers after the switch (it was made)', begin: A, run: () => bindToTeam(api, pinTeam()).switchBack(), switchWhen: 'in-flight', op: change.operationName, header: A, outcome: 'answered' },
  { name: 'a read naming its team is sent in that team and answered whatever is shown', begin: A, run: () => readRooms({ 'x-tenant-id': A }), switchWhen: 'in-flight', op: read.operationName, header: A, outcome: 'answered' },
  { name: 'work begun outside any team is never stopped by a team being chosen', begin: null, run: bound, switchWhen: 'before-send', op: read.operationName, header: B, outcome: 'answered' },
];

beforeAll(async () => {
  backend = await startFakeBackend();
  Object.assign(appConfig, { apiBaseUrl: backend.url, bffBaseUrl: `${backend.url}/graphql` });
  installAuthSnapshotSource(() => ({ isAuthenticated: true, token, currentTenantId: shown }));
}, 60_000); // starting a node process on a busy machine can take a while; a bound, not a timing

afterAll(async () => {
  installAuthSnapshotSource(null);
  await backend.stop();
});

beforeEach(async () => {
  await backend.control('reset', {});
  token = `token-${Date.now()}-${Math.random()}`;
  await backend.control('tokens', { token });
});

describe('a request keeps the team its work began in', () => {
  test.each(rows)('$name', async ({ begin, run, switchWhen, op, header, outcome }) => {
    shown = begin;
    let open = (): void => undefined;
    const gate = new Promise<void>((resolve) => (open = resolve));
    if (switchWhen === 'in-flight') await backend.control('hold', { operationName: op });
    const since = (await backend.requests()).at(-1)?.seq ?? 0;
    const result = run(gate).then(
      () => 'answered' as const,
      (error: unknown) => (isTeamChanged(error) ? ('dropped' as const) : error),
    );
    if (switchWhen === 'in-flight') await waitForLog(backend, (log) => log.some((e) => e.seq > since && e.kind === 'graphql' && e.operationName === op));
    shown = B;
    open();
    if (switchWhen === 'in-flight') await backend.control('release', { operationName: op });
    expect(await result).toBe(outcome);
    const sent = (await backend.requests()).filter((e) => e.seq > since && e.kind === 'graphql' && e.operationName === op);
    expect(sent.map((e) => e.headers?.['x-tenant-id'] ?? null)).toEqual(header === null ? [] : [header]);
  });
});
