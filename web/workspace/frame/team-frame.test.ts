import { describe, expect, it, vi } from 'vitest';
import type { AuthSession, TenantRelation } from '@/auth/records';
import { logAttachment, logFileName, LOG_ATTACHMENT_MAX_CHARS } from './issue-report';
import { joinedTeamId, joinErrorKind } from './join-team';
import { mergeUnreadCounts } from './team-panel';
import { parseTeamSettings } from './team-settings';
import { switchFailureKey, switchTeam, type TeamSwitchDeps } from './team-switch';

vi.mock('@/data/data-client', () => ({ dataClient: {} }));

const session = (teamId: string) => ({ tenant: { currentTenantId: teamId } }) as unknown as AuthSession;

/** A workspace on team "a": the backend switches as told, and every step is written down in order. */
function workspace({ online = true, failSwitchTo = [] as string[], failStoreOf = [] as string[] } = {}) {
  const steps: string[] = [];
  let current = 'a';
  const deps: TeamSwitchDeps = {
    online: () => online,
    currentTeamId: () => current,
    switchTenant: async (teamId) => {
      steps.push(`backend ${teamId}`);
      if (failSwitchTo.includes(teamId)) throw new Error(`${teamId} refused`);
      return session(teamId);
    },
    storeSession: (s) => {
      const teamId = s.tenant!.currentTenantId!;
      if (failStoreOf.includes(teamId)) throw new Error('fetch failed');
      current = teamId;
      steps.push(`store ${teamId}`);
    },
    sidebar: {
      setSwitching: (on) => steps.push(`switching ${on}`),
      setError: (error) => steps.push(`error ${error}`),
      unsubscribe: () => steps.push('unsubscribe'),
      clearBadges: () => steps.push('clear badges'),
      load: async (teamId) => void steps.push(`load ${teamId}`),
    },
    setChatReinitializeSuppressed: (on) => steps.push(`suppress ${on}`),
    startBackground: (s) => steps.push(`background ${s.tenant!.currentTenantId}`),
    text: (key) => key,
    toastError: (text) => steps.push(`toast ${text}`),
  };
  return { deps, steps, current: () => current };
}

describe('switching teams', () => {
  it.each([[''], [null], ['a']])('to %j changes nothing', async (target) => {
    const { deps, steps } = workspace();
    expect(await switchTeam(target, deps)).toBe('unchanged');
    expect(steps).toEqual([]);
  });

  it('while offline changes nothing and says why', async () => {
    const { deps, steps, current } = workspace({ online: false });
    expect(await switchTeam('b', deps)).toBe('offline');
    expect(steps).toEqual(['error switchTeam.offline', 'toast switchTeam.offline']);
    expect(current()).toBe('a');
  });

  it('stores the new session and starts the new team in the background', async () => {
    const { deps, steps, current } = workspace();
    expect(await switchTeam('b', deps)).toBe('switched');
    expect(steps).toEqual(['switching true', 'unsubscribe', 'suppress true', 'backend b', 'store b', 'clear badges', 'background b', 'suppress false', 'switching false']);
    expect(current()).toBe('b');
  });

  it('refused by the backend, shows the first team again with the error', async () => {
    const { deps, steps, current } = workspace({ failSwitchTo: ['b'] });
    expect(await switchTeam('b', deps)).toBe('failed');
    expect(steps).toEqual(['switching true', 'unsubscribe', 'suppress true', 'backend b', 'load a', 'error b refused', 'toast switchTeam.failed', 'suppress false', 'switching false']);
    expect(current()).toBe('a');
  });

  it('failing after the backend moved, moves the backend back too', async () => {
    const { deps, steps, current } = workspace({ failStoreOf: ['b'] });
    expect(await switchTeam('b', deps)).toBe('failed');
    expect(steps.slice(3, 8)).toEqual(['backend b', 'backend a', 'store a', 'load a', 'error fetch failed']);
    expect(steps).toContain('toast switchTeam.networkFailed');
    expect(current()).toBe('a');
  });

  it.each([
    ['Failed to fetch', 'switchTeam.networkFailed'],
    ['Request TIMED OUT', 'switchTeam.networkFailed'],
    ['connect ECONNREFUSED', 'switchTeam.networkFailed'],
    ['網路錯誤', 'switchTeam.networkFailed'],
    ['不是此團隊的成員', 'switchTeam.failed'],
    ['', 'switchTeam.failed'],
  ])('tells a failure %j by %s', (message, key) => {
    expect(switchFailureKey(message)).toBe(key);
  });
});

describe('joining a team', () => {
  it.each([
    [{ code: 'ALREADY_JOINED', message: '' }, 'alreadyJoined'],
    [new Error('你已在此團隊中'), 'alreadyJoined'],
    [{ code: 'INVITATION_EXPIRED', message: '邀請碼已過期' }, 'expired'],
    [new Error('The code expired'), 'expired'],
    [{ code: 'INVITATION_NOT_FOUND', message: '' }, 'notFound'],
    [new Error('找不到邀請'), 'notFound'],
    [{ code: 'FORBIDDEN' }, 'permissionDenied'],
    [new Error('invalid code'), 'invalid'],
    [new Error('邀請碼錯誤'), 'invalid'],
    [new Error('boom'), 'unknown'],
    ['already', 'alreadyJoined'],
    [null, 'unknown'],
  ])('classifies %j as %s', (error, kind) => {
    expect(joinErrorKind(error)).toBe(kind);
  });

  it.each([
    [{ tenantId: ' t2 ' }, 't2'],
    [{ tenantId: '' }, null],
    [{}, null],
    [true, null],
  ])('reads the team of %j', (result, id) => {
    expect(joinedTeamId(result)).toBe(id);
  });
});

describe('the issue report log', () => {
  it('names the log file by the time without colons and dots', () => {
    expect(logFileName(new Date('2026-12-16T17:05:09.123Z'))).toBe('desktop-log-2026-12-16T17-05-09-123Z.txt');
  });

  it('attaches nothing for a blank log and only the newest part of a huge one', async () => {
    const now = new Date('2026-12-16T17:05:09.123Z');
    expect(logAttachment('  \n', now)).toBeNull();
    const file = logAttachment(`old${'x'.repeat(LOG_ATTACHMENT_MAX_CHARS)}`, now)!;
    expect(file.type).toBe('text/plain');
    expect(await file.text()).toBe('x'.repeat(LOG_ATTACHMENT_MAX_CHARS));
  });
});

describe("a team's settings on this device", () => {
  it.each([
    [null, 'owner', { storageLimitGb: 12, autoCleanIntervalDays: 30, autoOpenTenantChat: true }],
    [null, 'secretary', { storageLimitGb: 8, autoCleanIntervalDays: 14, autoOpenTenantChat: false }],
    ['{"autoOpenTenantChat":true,"storageLimitGb":"20"}', 'secretary', { storageLimitGb: 8, autoOpenTenantChat: true }],
    ['not json', 'owner', { autoOpenTenantChat: true, chatRightPanelWidth: 'medium' }],
    ['{"chatRightPanelWidth":"huge","autoCleanIntervalDays":7}', 'owner', { chatRightPanelWidth: 'medium', autoCleanIntervalDays: 7 }],
  ] as const)('%s as %s', (text, role, expected) => {
    expect(parseTeamSettings(text, role)).toMatchObject(expected);
  });
});

it('the team panel takes the fresh unread counts and keeps the old one where none came', () => {
  const teams: TenantRelation[] = [{ id: 'a', name: 'A', unreadCount: 1 }, { id: 'b', name: 'B', unreadCount: 2 }];
  const fresh: TenantRelation[] = [{ id: 'a', name: 'A', unreadCount: 5 }, { id: 'b', name: 'B' }, { id: 'c', name: 'C', unreadCount: 9 }];
  expect(mergeUnreadCounts(teams, fresh).map((t) => [t.id, t.unreadCount])).toEqual([['a', 5], ['b', 2]]);
});
