import { beforeEach, describe, expect, it } from 'vitest';
import { resetTransferReminders, useTransferReminders } from './transfer-reminders';

const t = (key: string) => key;
const deferred = <T,>() => {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
};
const entry = () => useTransferReminders.getState().byServiceNumber.sn!;

describe('waiting handovers', () => {
  beforeEach(resetTransferReminders);

  it('keeps the newest of overlapping reads', async () => {
    const older = deferred<object[]>();
    const newer = deferred<object[]>();
    const reads = [older.promise, newer.promise];
    const { refresh } = useTransferReminders.getState();
    const first = refresh('sn', () => reads.shift()!, t);
    const second = refresh('sn', () => reads.shift()!, t);
    newer.resolve([{ id: 'h2', roomId: 'r2' }]);
    await second;
    older.resolve([{ id: 'h1', roomId: 'r1' }]);
    await first;
    expect(entry().items.map((i) => i.id)).toEqual(['h2']);
    expect(entry().open).toBe(true);
  });

  it('stays closed for automatic reads after the user closed it, opens again from the entry, and keeps items when a read fails', async () => {
    const { refresh, close } = useTransferReminders.getState();
    await refresh('sn', async () => [{ id: 'h1', roomId: 'r1' }], t);
    close('sn');
    await refresh('sn', async () => [{ id: 'h1', roomId: 'r1' }, { id: 'h2', roomId: 'r2' }], t);
    expect([entry().open, entry().items.length]).toEqual([false, 2]);
    await refresh('sn', async () => [{ id: 'h2', roomId: 'r2' }], t, { byUser: true });
    expect(entry().open).toBe(true);
    await refresh('sn', async () => Promise.reject(new Error('斷線')), t);
    expect([entry().items.map((i) => i.id), entry().error]).toEqual([['h2'], '斷線']);
    await refresh('sn', async () => [], t);
    expect(entry().open).toBe(false);
  });
});
