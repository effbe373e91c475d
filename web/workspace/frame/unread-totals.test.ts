import { beforeEach, expect, it, vi } from 'vitest';

const notices = { count: 0 };
const readings: Array<{ overtaken: () => boolean; answer: () => void }> = [];

vi.mock('@/desktop', () => ({ accountBadgeUnread: { noticeCount: () => notices.count } }));
vi.mock('./team-panel', () => ({
  refreshTeamPanel: (overtaken: () => boolean) => new Promise<void>((answer) => readings.push({ overtaken, answer })),
}));

const { readUnreadTotalsAgain } = await import('./unread-totals');

const answered = async (index: number) => {
  await vi.waitFor(() => expect(readings.length).toBeGreaterThan(index));
  readings[index]!.answer();
};

beforeEach(() => {
  notices.count = 0;
  readings.length = 0;
});

it('calls while a reading runs share one more reading after it', async () => {
  const first = readUnreadTotalsAgain();
  const second = readUnreadTotalsAgain();
  void readUnreadTotalsAgain();
  await answered(0);
  await answered(1);
  await Promise.all([first, second]);
  expect(readings).toHaveLength(2);
});

it('a notice that comes while a reading runs overtakes it: that reading is told so, and another follows', async () => {
  const done = readUnreadTotalsAgain();
  await vi.waitFor(() => expect(readings).toHaveLength(1));
  expect(readings[0]!.overtaken()).toBe(false);
  notices.count += 1;
  expect(readings[0]!.overtaken()).toBe(true);
  await answered(0);
  await vi.waitFor(() => expect(readings).toHaveLength(2));
  expect(readings[1]!.overtaken()).toBe(false);
  await answered(1);
  await done;
  expect(readings).toHaveLength(2);
});
