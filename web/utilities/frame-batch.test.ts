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
    // [paced, cost of a hand-over, quiet time before the next item, wait before the second hand-over]
    [false, 30, 0, FRAME_MS],
    [true, 2, PACE_LIMIT_MS, FRAME_MS],
    [true, 2, PACE_LIMIT_MS - FRAME_MS, 2 * FRAME_MS],
    [true, 2, 0, 2 * FRAME_MS],
    [true, 30, 0, 30 * PACE_FACTOR],
    [true, 1000, 0, PACE_LIMIT_MS],
  ])('paced %s, a hand-over of %i ms, the next item %i ms later: the next waits %i ms', async (paced, cost, quiet, wait) => {
    vi.useFakeTimers();
    const { batch, handed } = costly(() => cost, paced);
    batch.add(1);
    batch.add(2);
    vi.advanceTimersByTime(FRAME_MS);
    expect(handed).toEqual([[1, 2]]);
    await Promise.resolve();
    vi.advanceTimersByTime(quiet);
    batch.add(3);
    vi.advanceTimersByTime(wait - 1);
    expect(handed).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(handed).toEqual([[1, 2], [3]]);
  });

  it('items that keep coming wait twice as long each time, up to the limit; after a quiet spell a frame again', async () => {
    vi.useFakeTimers();
    const { batch, handed } = costly(() => 0, true);
    // An item every 50 ms, each in a new wait; the clock goes a millisecond at a time, so that each hand-over's
    // cost is taken right after it.
    for (let at = 0; at < 2000; at += 1) {
      if (at % 50 === 0) batch.add(at);
      vi.advanceTimersByTime(1);
      await Promise.resolve();
    }
    expect(handed.slice(0, 4)).toEqual([[0], [50], [100, 150], [200, 250, 300]]);
    expect(Math.max(...handed.map((items) => items.length))).toBe(PACE_LIMIT_MS / 50);
    vi.advanceTimersByTime(PACE_LIMIT_MS * 2);
    expect(handed.flat()).toHaveLength(40);
    const before = handed.length;
    batch.add(-1);
    vi.advanceTimersByTime(FRAME_MS);
    expect(handed).toHaveLength(before + 1);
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
