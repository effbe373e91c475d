import { describe, expect, it, vi } from 'vitest';
import { createDiskFullRetry, isDiskFull } from './disk-full';

describe('a write refused for a full disk', () => {
  it.each([
    [new Error('database or disk is full'), true],
    ['Failed to execute: database or disk is full', true],
    [new Error('disk I/O error: No space left on device'), true],
    [new Error('磁盘空间已满，无法打开数据库 "/x/kova.db"。请释放磁盘空间后重试。'), true],
    [new Error('UNIQUE constraint failed: messages.id'), false],
    [new Error('database is locked'), false],
    [null, false],
  ])('%s is a full disk: %s', (error, full) => expect(isDiskFull(error)).toBe(full));

  it('runs the kept writes again in order once there is space, tells once of the full disk and once of its end', async () => {
    vi.useFakeTimers();
    const done: string[] = [];
    let space = false;
    const events: string[] = [];
    const retry = createDiskFullRetry({ onFull: () => events.push('full'), onBack: () => events.push('back'), retryMs: 1000 });
    const write = (name: string) => async () => {
      if (!space) throw new Error('database or disk is full');
      done.push(name);
    };
    retry.keep(write('a'));
    retry.keep(write('b'));
    await vi.advanceTimersByTimeAsync(3000);
    expect([done, events, retry.pending]).toEqual([[], ['full'], 2]);
    space = true;
    retry.keep(write('c'));
    await vi.advanceTimersByTimeAsync(1000);
    expect([done, events, retry.pending]).toEqual([['a', 'b', 'c'], ['full', 'back'], 0]);
    vi.useRealTimers();
  });

  it('drops a kept write refused for another reason and goes on with the next', async () => {
    vi.useFakeTimers();
    const done: string[] = [];
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const retry = createDiskFullRetry({ onFull: () => undefined, onBack: () => undefined, retryMs: 10 });
    retry.keep(async () => { throw new Error('UNIQUE constraint failed'); });
    retry.keep(async () => { done.push('next'); });
    await vi.advanceTimersByTimeAsync(10);
    expect(done).toEqual(['next']);
    expect(error).toHaveBeenCalledTimes(1);
    error.mockRestore();
    vi.useRealTimers();
  });
});
