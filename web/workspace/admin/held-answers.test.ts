import { beforeEach, describe, expect, it, vi } from 'vitest';
import { notifySessionReset } from '@/auth/session-reset';

const calls = vi.hoisted(() => ({ made: 0 }));
vi.mock('./admin-calls', () => ({
  adminCall: () => {
    calls.made += 1;
    return Promise.resolve([{ memberId: `m-${calls.made}` }]);
  },
}));

const { accountKeyOf, heldAnswer, holdAnswer } = await import('./held-answers');
const { heldServiceMembers, readServiceMembers } = await import('./service-members');

const first = { serviceNumberId: 'sn-1', selfIds: ['emp-1', 'acc-1'] };
const second = { serviceNumberId: 'sn-1', selfIds: ['emp-2', 'acc-2'] };

beforeEach(() => {
  calls.made = 0;
  notifySessionReset();
});

describe('answers held for the administration pages', () => {
  it.each([
    { what: 'a page\'s answer', hold: async () => holdAnswer(accountKeyOf(first, 'quota', 't-1'), { points: 5 }), heldFor: (who: typeof first) => heldAnswer(accountKeyOf(who, 'quota', 't-1')) },
    { what: 'the member list', hold: async () => void (await readServiceMembers(first)), heldFor: (who: typeof first) => heldServiceMembers(who) },
  ])('$what: shown to the account that read it, never to another, and gone at sign-out', async ({ hold, heldFor }) => {
    await hold();
    expect(heldFor(first)).toBeDefined();
    expect(heldFor(second)).toBeUndefined();
    notifySessionReset();
    expect(heldFor(first)).toBeUndefined();
  });

  it('a member read joined before sign-out is asked again after it', async () => {
    await readServiceMembers(first);
    await readServiceMembers(first);
    expect(calls.made).toBe(1);
    notifySessionReset();
    await expect(readServiceMembers(first)).resolves.toEqual([{ memberId: 'm-2' }]);
  });
});
