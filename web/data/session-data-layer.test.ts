// Preparing a session's data layer against the development backend, on the in-page database.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AuthSession } from '@/auth/records';
import { appConfig } from '@/transport/appConfig';
import { DEMO_SEAT, openBackendSession, type BackendSession } from './backend-api/test-session';
import { getDbClient } from './database';
import { prepareSessionDataLayer } from './session-data-layer';
import { DATA_SYNC_COMPLETE_EVENT } from './sync/events';
import { installSessionScopeSource } from './sync/session-pin';

vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });

let api: BackendSession;
let token: string;
let completions: number;
const onComplete = () => (completions += 1);

const session = (): AuthSession => ({
  user: { id: DEMO_SEAT.accountId, name: DEMO_SEAT.name, phone: '', tenantId: DEMO_SEAT.tenantId, tenantName: '示範團隊' },
  token,
  isNewUser: false,
  auth: { token, isAuthenticated: true, isNewUser: false, account: { id: DEMO_SEAT.accountId, name: DEMO_SEAT.name } },
  tenant: { accountId: DEMO_SEAT.accountId, tenants: [{ id: DEMO_SEAT.tenantId, name: '示範團隊' }], currentTenantId: DEMO_SEAT.tenantId, currentTenantInfo: null, currentEmployee: null },
});

async function settled(count: number): Promise<void> {
  await vi.waitFor(() => expect(completions).toBeGreaterThanOrEqual(count), { timeout: 30_000, interval: 20 });
}

beforeAll(async () => {
  api = await openBackendSession();
});
afterAll(() => api.stop());
beforeEach(async () => {
  await api.backend.control('reset', {});
  token = await api.signIn(DEMO_SEAT);
  installSessionScopeSource(() => ({ accountId: DEMO_SEAT.accountId, tenantId: DEMO_SEAT.tenantId, dataProfile: appConfig.dataMode }));
  completions = 0;
  window.addEventListener(DATA_SYNC_COMPLETE_EVENT, onComplete);
});
afterEach(() => {
  window.removeEventListener(DATA_SYNC_COMPLETE_EVENT, onComplete);
  installSessionScopeSource(null);
  appConfig.dataMode = 'real';
});

describe('prepareSessionDataLayer', () => {
  it('two quick logins of the same account and team start one synchronisation; both return once the database is ready', async () => {
    await Promise.all([prepareSessionDataLayer(session()), prepareSessionDataLayer(session())]);
    // The task step and the end each announce the new data.
    await settled(2);
    expect(await api.operations('TenantEmployeeList')).toHaveLength(1);
    expect(await api.operations('BusinessList')).toHaveLength(1);
  });

  it('outside data mode real it opens and profiles the database and synchronises nothing', async () => {
    appConfig.dataMode = 'sqlite';
    await prepareSessionDataLayer(session());
    const db = await getDbClient();
    expect(await db.queryOne("SELECT value FROM user_config WHERE key = 'data_profile'")).toEqual({ value: 'sqlite' });
    expect(await api.operations()).toEqual([]);
  });

  it('a failing process-card resync still ends with the data-sync-complete event', async () => {
    await api.backend.control('fault', { match: { operationName: 'ProcessCardList' }, status: 500, times: 1 });
    const failed = vi.spyOn(console, 'error');
    await prepareSessionDataLayer(session());
    await settled(2);
    expect(failed.mock.calls.some((args) => args[0] === '[DataClient] 登入後流程卡全量同步失敗:')).toBe(true);
  });
});
