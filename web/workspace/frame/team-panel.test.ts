import { beforeEach, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/auth/auth-store';
import type { AuthSession, TenantRelation } from '@/auth/records';
import { notifySessionReset } from '@/auth/session-reset';

const backend = vi.hoisted(() => ({ answer: null as null | ((relations: TenantRelation[]) => void) }));
vi.mock('@/data/data-client', () => ({
  dataClient: {
    auth: {
      listTenantRelations: () => new Promise((resolve) => (backend.answer = resolve)),
      persistSession: async () => undefined,
      getTenantUnreadSummary: async () => null,
    },
  },
}));
const badge = vi.hoisted(() => ({ totals: [] as number[] }));
vi.mock('@/desktop', async (original) => ({
  ...(await original<object>()),
  syncAccountBadgeUnreadFromTenantRelations: async (relations: TenantRelation[]) => {
    badge.totals.push(relations.reduce((sum, r) => sum + (r.unreadCount ?? 0), 0));
    return 0;
  },
}));

const { refreshTeamPanel } = await import('./team-panel');

const session: AuthSession = {
  user: { id: 'u1', name: '小明', phone: '', tenantId: 't1', tenantName: '' },
  token: 'tok',
  isNewUser: false,
  tenant: { accountId: 'acc', currentTenantId: 't1', currentTenantInfo: null, currentEmployee: null, tenants: [{ id: 't1', name: 'One', accountId: 'acc', unreadCount: 2 }] },
};

beforeEach(() => {
  badge.totals = [];
  backend.answer = null;
  useAuthStore.getState().setSession(session);
});

it.each([
  ['a reading of the signed-in session tells the badge the teams\' total', () => undefined, [7]],
  // Signed out and in again while the team list was on its way: the new session's own readings tell it.
  ['a reading begun before the session ended tells the badge nothing', () => {
    notifySessionReset();
    useAuthStore.getState().setSession(session);
  }, []],
])('%s', async (_name, meanwhile, totals) => {
  const reading = refreshTeamPanel();
  await vi.waitFor(() => expect(backend.answer).not.toBeNull());
  meanwhile();
  backend.answer!([{ id: 't1', name: 'One', accountId: 'acc', unreadCount: 7 }]);
  await reading;
  expect(badge.totals).toEqual(totals);
});
