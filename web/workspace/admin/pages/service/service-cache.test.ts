import { beforeEach, describe, expect, it, vi } from 'vitest';
import { notifySessionReset } from '@/auth/session-reset';

// Every call waits until `answer()`; each answer names its call and which read (by configuration reads) it was.
const calls = vi.hoisted(() => ({ made: [] as string[], fail: false, held: [] as (() => void)[] }));
vi.mock('../../admin-calls', () => ({
  adminCall: (name: string, id: string) => {
    calls.made.push(`${name}:${id}`);
    const read = calls.made.filter((c) => c.startsWith('getServiceNumberConfig')).length;
    if (calls.fail) return Promise.reject(new Error('refused'));
    return new Promise((resolve) => {
      calls.held.push(() => resolve({ serviceNumberId: id, read }));
    });
  },
}));

const { FRESH_MS, keptServiceSettings, prefetchServiceSettings, readServiceSettings, robotSettingsSaved, robotToSaveWith } = await import('./service-cache');

const answer = async () => {
  const held = calls.held;
  calls.held = [];
  for (const resolve of held) resolve();
  await new Promise((resolve) => setTimeout(resolve, 0));
};
const owner = (serviceNumberId: string) => ({ serviceNumberId, selfIds: ['emp-1', 'acc-1'] });
const other = (serviceNumberId: string) => ({ serviceNumberId, selfIds: ['emp-2', 'acc-2'] });
const pairOf = (id: string, read: number) => ({ config: { serviceNumberId: id, read }, robot: { serviceNumberId: id, read } });

beforeEach(() => {
  calls.made = [];
  calls.held = [];
  calls.fail = false;
  notifySessionReset();
});

describe('service settings kept per account and service number', () => {
  it('reads both configurations side by side, joins a read under way, and reads ahead again only once the pair is no longer current', async () => {
    prefetchServiceSettings(owner('sn-a'), 1000);
    prefetchServiceSettings(owner('sn-a'), 1001);
    const opening = readServiceSettings(owner('sn-a'));
    expect(calls.made).toEqual(['getServiceNumberConfig:sn-a', 'getServiceNumberRobot:sn-a']);
    await answer();
    await expect(opening).resolves.toEqual(pairOf('sn-a', 1));
    expect(keptServiceSettings(owner('sn-a'), 1000 + FRESH_MS - 1)).toEqual({ pair: pairOf('sn-a', 1), fresh: true });
    prefetchServiceSettings(owner('sn-a'), 1000 + FRESH_MS - 1);
    expect(calls.made).toHaveLength(2);
    // Stale: still shown, and read again behind it.
    expect(keptServiceSettings(owner('sn-a'), 1000 + FRESH_MS)?.fresh).toBe(false);
    prefetchServiceSettings(owner('sn-a'), 1000 + FRESH_MS);
    expect(calls.made).toHaveLength(4);
    await answer();
    expect(keptServiceSettings(owner('sn-a'), 1000 + FRESH_MS)?.pair).toEqual(pairOf('sn-a', 2));
  });

  it('keeps nothing from a failed read, which is not joined afterwards; nothing is read without a service number', async () => {
    calls.fail = true;
    prefetchServiceSettings(owner('sn-c'), 0);
    prefetchServiceSettings(owner(''), 0);
    await answer();
    expect(keptServiceSettings(owner('sn-c'))).toBeUndefined();
    calls.fail = false;
    const again = readServiceSettings(owner('sn-c'));
    expect(calls.made.filter((c) => c.startsWith('getServiceNumberConfig'))).toEqual(['getServiceNumberConfig:sn-c', 'getServiceNumberConfig:sn-c']);
    await answer();
    await expect(again).resolves.toEqual(pairOf('sn-c', 2));
  });

  // What a later service save would send back as the robot configuration, after a robot save at each moment.
  it.each([
    { when: 'after the pair was kept', before: 'kept' as const },
    { when: 'while a read begun before it was under way', before: 'reading' as const },
  ])('a robot save $when: nothing read before it is sent back, the robot configuration is read again', async ({ before }) => {
    const early = readServiceSettings(owner('sn-r'));
    if (before === 'kept') await answer();
    robotSettingsSaved(owner('sn-r'));
    expect(keptServiceSettings(owner('sn-r'))).toBeUndefined();
    const robot = robotToSaveWith(owner('sn-r'));
    await answer();
    if (before === 'reading') {
      // The early read's answer is not kept, and whoever waits for it gets the read after the save.
      await answer();
      await expect(early).resolves.toEqual(pairOf('sn-r', 2));
    }
    await expect(robot).resolves.toEqual({ serviceNumberId: 'sn-r', read: 2 });
    expect(keptServiceSettings(owner('sn-r'))?.pair).toEqual(pairOf('sn-r', 2));
    // Kept again, the next save sends what was kept without asking.
    await expect(robotToSaveWith(owner('sn-r'))).resolves.toEqual({ serviceNumberId: 'sn-r', read: 2 });
    expect(calls.made.filter((c) => c.startsWith('getServiceNumberRobot'))).toHaveLength(2);
  });

  it('another account on the same service number sees nothing kept, and a robot save of one account leaves the other\'s alone', async () => {
    readServiceSettings(owner('sn-s')).catch(() => undefined);
    await answer();
    expect(keptServiceSettings(other('sn-s'))).toBeUndefined();
    readServiceSettings(other('sn-s')).catch(() => undefined);
    expect(calls.made.filter((c) => c.startsWith('getServiceNumberConfig'))).toHaveLength(2);
    await answer();
    robotSettingsSaved(other('sn-s'));
    expect(keptServiceSettings(owner('sn-s'))?.pair).toEqual(pairOf('sn-s', 1));
    expect(keptServiceSettings(other('sn-s'))).toBeUndefined();
  });

  it('sign-out drops what was kept, and a read under way at sign-out lands nowhere', async () => {
    readServiceSettings(owner('sn-o')).catch(() => undefined);
    await answer();
    const underWay = readServiceSettings(owner('sn-o'), { again: true });
    notifySessionReset();
    expect(keptServiceSettings(owner('sn-o'))).toBeUndefined();
    const refused = expect(underWay).rejects.toThrow();
    await answer();
    await refused;
    expect(keptServiceSettings(owner('sn-o'))).toBeUndefined();
    // The next read is the next session's own, not joined to the one before.
    readServiceSettings(owner('sn-o')).catch(() => undefined);
    expect(calls.made.filter((c) => c.startsWith('getServiceNumberConfig'))).toHaveLength(3);
  });
});
