import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/auth/auth-store';
import type { AuthSession } from '@/auth/records';

const summaries = vi.hoisted(() => ({ next: null as null | Record<string, number>, pending: [] as ((value: unknown) => void)[], hold: false }));
vi.mock('@/data/data-client', () => ({
  dataClient: {
    auth: {
      getTenantUnreadSummary: () =>
        summaries.hold
          ? new Promise((resolve) => summaries.pending.push(resolve))
          : Promise.resolve(summaries.next && { tenantUnreadCount: 0, lineGroupUnread: 0, serviceUnreadCount: 0, commonUnreadCount: 0, systemUnreadCount: 0, ...summaries.next }),
    },
  },
}));

const { resetSidebarStore, useSidebarStore } = await import('./sidebar-store');
const { accountBadgeUnread } = await import('@/desktop');

function signIn(currentTenantId: string) {
  const session: AuthSession = {
    user: { id: 'u1', name: '小明', phone: '', tenantId: currentTenantId, tenantName: '' },
    token: 'tok',
    isNewUser: false,
    tenant: {
      accountId: 'acc',
      currentTenantId,
      currentTenantInfo: null,
      currentEmployee: null,
      tenants: [
        { id: 't1', name: 'One', accountId: 'acc', unreadCount: 2, bossServiceNumberId: 'sn1' },
        { id: 't2', name: 'Two', accountId: 'other', unreadCount: 0 },
      ],
    },
  };
  useAuthStore.getState().setSession(session);
}

const sidebar = () => useSidebarStore.getState();

describe('the sidebar data', () => {
  beforeEach(() => {
    resetSidebarStore();
    Object.assign(summaries, { next: null, pending: [], hold: false });
    signIn('t1');
  });

  it('takes the tab counts of the selected team and tells other teams apart', async () => {
    summaries.next = { messageTabUnread: 150, taskTabUnread: 3 };
    await sidebar().load(null);
    expect(sidebar()).toMatchObject({ status: 'ready', selectedTeamId: 't1', otherTenantUnread: false, byNav: { messages: 150, task: 3, customers: 0, todo: 0 } });
    expect(sidebar().teams.map((t) => [t.id, t.role])).toEqual([['t1', 'owner'], ['t2', 'secretary']]);
  });

  it('keeps the last counts of a team whose summary cannot be asked for', async () => {
    await sidebar().load('t2');
    sidebar().applyUnreadUpdate({ navId: 'task', unreadCount: 4 });
    await sidebar().load('t2');
    expect(sidebar().byNav).toMatchObject({ messages: 0, task: 4 });
    expect(sidebar().otherTenantUnread).toBe(true);
  });

  it.each([
    ['another team', { navId: 'messages', unreadCount: 9, tenantId: 't2' }, { messages: 1 }, 2],
    ['the selected team', { navId: 'messages', unreadCount: 9, tenantId: 't1' }, { messages: 9 }, 9],
    ['no team named', { navId: 'task', unreadCount: 5 }, { messages: 1, task: 5 }, 2],
    ['a negative count', { navId: 'task', unreadCount: -5 }, { task: 0 }, 2],
    ['an unknown item', { navId: 'nubo', unreadCount: 5 }, { messages: 1 }, 2],
  ])('an unread update for %s', async (_case, update, byNav, teamCount) => {
    summaries.next = { messageTabUnread: 1, taskTabUnread: 0 };
    await sidebar().load(null);
    sidebar().applyUnreadUpdate(update);
    expect(sidebar().byNav).toMatchObject(byNav);
    expect(sidebar().teams[0]!.unreadCount).toBe(teamCount);
  });

  it('ignores a messages count of 0 before the team navigation was read once', async () => {
    summaries.hold = true;
    const loading = sidebar().load(null);
    sidebar().applyUnreadUpdate({ navId: 'messages', unreadCount: 0 });
    expect(sidebar().teams[0]!.unreadCount).toBe(2);
    summaries.pending.forEach((resolve) => resolve({ tenantUnreadCount: 0, messageTabUnread: 6, taskTabUnread: 0, lineGroupUnread: 0, serviceUnreadCount: 0, commonUnreadCount: 0, systemUnreadCount: 0 }));
    await loading;
    sidebar().applyUnreadUpdate({ navId: 'messages', unreadCount: 0 });
    expect(sidebar().byNav.messages).toBe(0);
  });

  it('drops a summary that answers after the subscription ended', async () => {
    summaries.hold = true;
    const loading = sidebar().load(null);
    sidebar().unsubscribe();
    summaries.pending.forEach((resolve) => resolve({ tenantUnreadCount: 0, messageTabUnread: 77, taskTabUnread: 0, lineGroupUnread: 0, serviceUnreadCount: 0, commonUnreadCount: 0, systemUnreadCount: 0 }));
    await loading;
    expect(sidebar().byNav.messages).toBe(0);
  });

  const summaryOf = (messageTabUnread: number) => ({ tenantUnreadCount: 0, messageTabUnread, taskTabUnread: 0, lineGroupUnread: 0, serviceUnreadCount: 0, commonUnreadCount: 0, systemUnreadCount: 0 });
  let notices = 0;
  it.each([
    ['a pushed count', () => sidebar().applyUnreadUpdate({ navId: 'messages', unreadCount: 5 })],
    ['a new-message notice', () => void (notices += 1)],
  ])('a summary overtaken by %s while it was read is dropped and read again', async (_name, change) => {
    vi.spyOn(accountBadgeUnread, 'noticeCount').mockImplementation(() => notices);
    summaries.hold = true;
    const loading = sidebar().load(null);
    await vi.waitFor(() => expect(summaries.pending).toHaveLength(1));
    change();
    summaries.pending[0]!(summaryOf(1));
    await vi.waitFor(() => expect(summaries.pending).toHaveLength(2));
    expect(sidebar().byNav.messages).not.toBe(1);
    summaries.pending[1]!(summaryOf(5));
    await loading;
    expect(sidebar().byNav.messages).toBe(5);
    expect(summaries.pending).toHaveLength(2);
  });

  it('a reload for the panel keeps an error the sidebar shows; a retry clears it', async () => {
    await sidebar().load(null);
    sidebar().setError('boom');
    await sidebar().load('t1', { keepError: true });
    expect(sidebar()).toMatchObject({ status: 'error', error: 'boom' });
    await sidebar().load('t1');
    expect(sidebar()).toMatchObject({ status: 'ready', error: null });
  });
});
