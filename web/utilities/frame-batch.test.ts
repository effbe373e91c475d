import { afterEach, describe, expect, it, vi } from 'vitest';
import { FRAME_MS, PACE_FACTOR, PACE_LIMIT_MS, frameBatch } from './frame-batch';

describe('frameBatch', () => {
  afterEach(() => vi.useRealTimers());

  /** A batch whose hand-over takes `cost` ms of the (fake) clock, counting a microtask it starts. */
  function costly(cost: () => number, paced: boolean) {
    let clock = 0;
    const handed: number[][] = [];
    const batch = frameBatch<number>((items) => {
      handed.push(items);
      const took = cost();
      queueMicrotask(() => void (clock += took));
    }, { paced, now: () => clock + Date.now() });
    return { batch, handed };
  }

  it.each([
    // [paced, cost of a hand-over, wait before the second one]
    [false, 30, FRAME_MS],
    [true, 2, FRAME_MS],
    [true, 30, 30 * PACE_FACTOR],
    [true, 1000, PACE_LIMIT_MS],
  ])('paced %s, a hand-over of %i ms: the next waits %i ms', async (paced, cost, wait) => {
    vi.useFakeTimers();
    const { batch, handed } = costly(() => cost, paced);
    batch.add(1);
    batch.add(2);
    vi.advanceTimersByTime(FRAME_MS);
    expect(handed).toEqual([[1, 2]]);
    await Promise.resolve();
    batch.add(3);
    vi.advanceTimersByTime(wait - 1);
    expect(handed).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(handed).toEqual([[1, 2], [3]]);
  });

  it('flush hands over at once, whatever the pacing holds back', async () => {
    vi.useFakeTimers();
    const { batch, handed } = costly(() => 1000, true);
    batch.add(1);
    batch.flush();
    await Promise.resolve();
    batch.add(2);
    batch.flush();
    expect(handed).toEqual([[1], [2]]);
  });
});
