// For tests: the backend functions against the development backend, signed in as one of its accounts in one team.
import { afterAll, afterEach, beforeAll, beforeEach, expect } from 'vitest';
import { appConfig } from '../../transport/appConfig';
import { installAuthSnapshotSource } from '../../transport/authSnapshot';
import { checkToken } from '../../transport/checkToken';
import { startFakeBackend, type FakeBackend, type LoggedRequest } from '../../transport/testing/fakeBackend';
import { installForceLogoutHandler, registerTokenChecker } from '../../transport/tokenGuard';
import { installSessionViewSource } from '../records';
import { seatSessionView, type Seat } from '../testing/seat-session';

export type { Seat };

export const DEMO_SEAT: Seat = {
  accountId: 'acc-demo-1', tenantId: 'tenant-demo-1', employeeId: 'emp-demo-1', name: '示範客服', serviceNumberId: 'sn-demo-1',
  personRoomId: 'room-person-1', systemRoomId: 'room-system-1', memberRoomId: 'room-team-1',
};

export const COLLEAGUE_SEAT: Seat = { ...DEMO_SEAT, accountId: 'acc-demo-2', employeeId: 'emp-demo-2', name: '王同事', personRoomId: 'room-person-2' };

export interface BackendSession {
  backend: FakeBackend;
  /** Every forced logout since the last `signIn`, with its reason. */
  logouts: Array<string | undefined>;
  signIn(seat?: Seat, serviceNumberId?: string): Promise<string>;
  /** The GraphQL operations the backend received since the last sign-in, by name. */
  operations(name?: string): Promise<LoggedRequest[]>;
  stop(): Promise<void>;
}

let serial = 0;

export async function openBackendSession(): Promise<BackendSession> {
  const backend = await startFakeBackend();
  let since = 0;
  Object.assign(appConfig, { apiBaseUrl: backend.url, bffBaseUrl: `${backend.url}/graphql`, socketUrl: `${backend.url}/kova` });
  registerTokenChecker(checkToken);
  const session: BackendSession = {
    backend,
    logouts: [],
    async signIn(seat = DEMO_SEAT, serviceNumberId = seat.serviceNumberId) {
      const token = `api-test-${++serial}-${seat.accountId}`;
      await backend.control('tokens', { token, accountId: seat.accountId });
      session.logouts = [];
      since = Math.max(0, ...(await backend.requests()).map((e) => e.seq));
      installForceLogoutHandler((reason) => void session.logouts.push(reason));
      installAuthSnapshotSource(() => ({ isAuthenticated: true, token, currentTenantId: seat.tenantId }));
      installSessionViewSource(() => seatSessionView(seat, serviceNumberId, DEMO_SEAT.accountId));
      return token;
    },
    async operations(name) {
      const log = await backend.requests();
      return log.filter((e) => e.seq > since && e.kind === 'graphql' && (!name || e.operationName === name));
    },
    async stop() {
      installSessionViewSource(null);
      installAuthSnapshotSource(null);
      installForceLogoutHandler(null);
      registerTokenChecker(null);
      await backend.stop();
    },
  };
  return session;
}

/** The documents the backend refused (syntax or validation): there should be none. */
export async function refusedDocuments(backend: FakeBackend): Promise<LoggedRequest[]> {
  return (await backend.requests()).filter((e) => e.kind === 'graphql' && e.rejected);
}

/**
 * One backend for the test file, reset and signed in as the demo agent before each test; after each test no
 * document it received may have been refused. Answers a getter of the session.
 */
const STARTUP_BOUND_MS = 60_000;

/** For tests that make dozens of requests: room on a loaded machine; the bound only stops a hang. */
export const MANY_REQUESTS_BOUND_MS = 60_000;

export function withBackendSession(): () => BackendSession {
  let session: BackendSession;
  // Starting a node process on a busy machine can take a while; the bound only keeps a broken start from hanging.
  beforeAll(async () => {
    session = await openBackendSession();
  }, STARTUP_BOUND_MS);
  afterAll(() => session?.stop());
  beforeEach(async () => {
    await session.backend.control('reset', {});
    await session.signIn();
  });
  afterEach(async () => {
    expect(await refusedDocuments(session.backend)).toEqual([]);
  });
  return () => session;
}
