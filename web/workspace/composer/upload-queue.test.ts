import { afterEach, describe, expect, it, vi } from 'vitest';
import { uploadsForRoom, useUploadQueue, type UploadJob, type UploadRun } from './upload-queue';
import {
  admission, advanceProgress, EMPTY_PROGRESS, finalDimensions, formatElapsed, mediaKindOf, uploadTaskKey, type UploadStatus,
} from './upload-rules';

describe('upload rules', () => {
  it.each<[string, { name: string; type: string }, 'image' | 'video' | null]>([
    ['image by MIME', { name: 'x.bin', type: 'image/png' }, 'image'],
    ['video by MIME', { name: 'x', type: 'video/mp4' }, 'video'],
    ['image by extension without MIME', { name: 'photo.HEIC', type: '' }, 'image'],
    ['video by extension without MIME', { name: 'clip.3g2', type: '' }, 'video'],
    ['a PDF is no media', { name: 'report.pdf', type: 'application/pdf' }, null],
    ['no extension, no MIME', { name: 'README', type: '' }, null],
    ['a non-media MIME leaves it to the extension', { name: 'photo.png', type: 'application/zip' }, 'image'],
    ['a media MIME wins over the extension', { name: 'clip.png', type: 'video/webm' }, 'video'],
  ])('kind: %s', (_name, file, kind) => {
    expect(mediaKindOf(file)).toBe(kind);
  });

  const tasks = (...statuses: UploadStatus[]) => statuses.map((status, i) => ({ key: `k${i}`, status }));
  it.each<[string, ReturnType<typeof tasks>, string, string]>([
    ['empty queue uploads at once', [], 'new', 'uploading'],
    ['behind a running upload it waits', tasks('uploading'), 'new', 'queued'],
    ['finished tasks do not block', tasks('failed', 'cancelled', 'sending', 'uploaded'), 'new', 'uploading'],
    ['five active refuse the sixth', tasks('uploading', 'queued', 'queued', 'queued', 'queued'), 'new', 'rejected'],
    ['four active and a failed one accept the fifth', tasks('uploading', 'queued', 'queued', 'queued', 'failed'), 'new', 'queued'],
    ['the same key while active is that task', tasks('uploading', 'queued', 'queued', 'queued', 'queued'), 'k1', 'existing'],
    ['the same key once failed is a new run', tasks('failed'), 'k0', 'uploading'],
  ])('admission: %s', (_name, existing, key, expected) => {
    expect(admission(existing, key)).toBe(expected);
  });

  it('progress never runs backwards and keeps the larger loaded size', () => {
    let p = EMPTY_PROGRESS;
    const seen: number[] = [];
    for (const report of [{ percent: 10 }, { percent: 60 }, { percent: 30 }, { loaded: 5, total: 10 }, { percent: 140 }, { percent: 90 }]) {
      p = advanceProgress(p, report);
      seen.push(p.percent);
    }
    expect(seen).toEqual([10, 60, 60, 60, 100, 100]);
    expect(advanceProgress({ loaded: 80, total: 100, percent: 80, indeterminate: false }, { loaded: 20, total: 100 }).loaded).toBe(80);
  });

  it.each([
    ['uploaded pair wins', { width: 800, height: 600 }, { width: 10, height: 10 }, { width: 800, height: 600 }],
    ['one uploaded side is kept, the other from preparation', { width: 800 }, { width: 10, height: 20 }, { width: 800, height: 20 }],
    ['zero or fractional uploaded sides', { width: 0, height: 12.4 }, { width: 30, height: 40 }, { width: 30, height: 12 }],
    ['nothing known', {}, {}, {}],
  ])('dimensions: %s', (_name, uploaded, prepared, expected) => {
    expect(finalDimensions(uploaded, prepared)).toEqual(expected);
  });

  it('task keys carry the room, the time and six base-36 characters', () => {
    expect(uploadTaskKey('r1', 1700000000000, () => 0.5)).toBe('chat-upload-r1-1700000000000-iiiiii');
    expect(uploadTaskKey('r1')).toMatch(/^chat-upload-r1-\d+-[0-9a-z]{6}$/);
  });

  it.each([[0, '0:00'], [0.6, '0:00'], [9.99, '0:09'], [60, '1:00'], [125, '2:05']])('elapsed %s s shows %s', (s, text) => {
    expect(formatElapsed(s)).toBe(text);
  });
});

/** A job whose upload is driven from the test: each run is recorded with its controls. */
function scriptedJob(key: string, roomId = 'room-1', extra: Partial<UploadJob> = {}) {
  const runs: Array<{ run: UploadRun; finish(): void; fail(error: Error): void }> = [];
  const job: UploadJob = {
    key, roomId, fileName: `${key}.png`, fileSizeBytes: 10, kind: 'image', mimeType: 'image/png', ...extra,
    run: (run) =>
      new Promise<void>((resolve, reject) => {
        run.signal.addEventListener('abort', () => reject(Object.assign(new Error('aborted'), { name: 'AbortError' })));
        runs.push({ run, finish: resolve, fail: reject });
      }),
  };
  return { job, runs };
}

const status = (key: string) => useUploadQueue.getState().tasks[key]?.status;
const settle = () => new Promise((r) => setTimeout(r, 0));

describe('upload queue', () => {
  afterEach(() => useUploadQueue.getState().clear());

  it('uploads one at a time, refuses the sixth, and starts the oldest waiting one when an upload ends', async () => {
    const jobs = ['a', 'b', 'c', 'd', 'e', 'f'].map((k) => scriptedJob(k));
    const answers = jobs.map(({ job }) => useUploadQueue.getState().enqueue(job).status);
    expect(answers).toEqual(['uploading', 'queued', 'queued', 'queued', 'queued', 'rejected']);
    await settle();
    expect(['a', 'b', 'c', 'd', 'e', 'f'].map(status)).toEqual(['uploading', 'queued', 'queued', 'queued', 'queued', undefined]);
    expect(jobs[0]!.runs).toHaveLength(1);
    expect(jobs[1]!.runs).toHaveLength(0);

    jobs[0]!.runs[0]!.run.stored({ width: 4, height: 3 });
    expect(status('a')).toBe('sending');
    await settle();
    expect(status('b')).toBe('uploading');
    jobs[1]!.runs[0]!.fail(new Error('附件上传失败'));
    await settle();
    expect(useUploadQueue.getState().tasks.b).toMatchObject({ status: 'failed', error: '附件上传失败' });
    expect(status('c')).toBe('uploading');
  });

  it('a cancelled and retried task ignores what its first run still reports', async () => {
    const { job, runs } = scriptedJob('x');
    useUploadQueue.getState().enqueue(job);
    await settle();
    runs[0]!.run.progress({ percent: 40 });
    useUploadQueue.getState().cancel('x');
    expect(status('x')).toBe('cancelled');
    useUploadQueue.getState().retry('x');
    await settle();
    expect(runs).toHaveLength(2);
    expect(useUploadQueue.getState().tasks.x!.progress.percent).toBe(0);
    runs[0]!.run.progress({ percent: 90 });
    runs[0]!.run.stored({});
    runs[0]!.finish();
    await settle();
    expect(useUploadQueue.getState().tasks.x).toMatchObject({ status: 'uploading', progress: { percent: 0 } });
    runs[1]!.run.progress({ percent: 20 });
    expect(useUploadQueue.getState().tasks.x!.progress.percent).toBe(20);
  });

  it('revokes its object URLs when a task ends, is removed or refused, and never before', async () => {
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    try {
      const done = scriptedJob('done', 'r', { previewUrl: 'blob:done' });
      const removed = scriptedJob('removed', 'r', { previewUrl: 'blob:removed', posterUrl: 'data:image/jpeg;base64,AA' });
      useUploadQueue.getState().enqueue(done.job);
      useUploadQueue.getState().enqueue(removed.job);
      for (const k of ['f1', 'f2', 'f3']) useUploadQueue.getState().enqueue(scriptedJob(k).job);
      useUploadQueue.getState().enqueue(scriptedJob('refused', 'r', { previewUrl: 'blob:refused' }).job);
      expect(revoke.mock.calls.map((c) => c[0])).toEqual(['blob:refused']);
      await settle();
      done.runs[0]!.run.stored({});
      expect(revoke).toHaveBeenCalledTimes(1);
      done.runs[0]!.finish();
      await settle();
      useUploadQueue.getState().remove('removed');
      expect(revoke.mock.calls.map((c) => c[0])).toEqual(['blob:refused', 'blob:done', 'blob:removed']);
      expect(status('done')).toBeUndefined();
    } finally {
      revoke.mockRestore();
    }
  });

  it('shows a room its placeholders until the message of a sending task is in the chat store', async () => {
    const one = scriptedJob('chat-upload-r-1-aaaaaa', 'r');
    const other = scriptedJob('chat-upload-s-1-aaaaaa', 's');
    useUploadQueue.getState().enqueue(one.job);
    useUploadQueue.getState().enqueue(other.job);
    await settle();
    const select = uploadsForRoom('r');
    expect(select).toBe(uploadsForRoom('r'));
    const first = select(useUploadQueue.getState());
    expect(first).toEqual([expect.objectContaining({ clientId: 'chat-upload-r-1-aaaaaa', status: 'uploading', size: 10, progress: 0 })]);
    useUploadQueue.getState().cancel('chat-upload-s-1-aaaaaa');
    expect(select(useUploadQueue.getState())).toBe(first);
    one.runs[0]!.run.stored({ width: 2, height: 2 });
    expect(select(useUploadQueue.getState())).toEqual([expect.objectContaining({ status: 'sending', progress: 100, width: 2 })]);
    one.runs[0]!.run.messageShown();
    expect(select(useUploadQueue.getState())).toEqual([]);
  });
});

describe('a placeholder’s delete', () => {
  afterEach(() => useUploadQueue.getState().clear());

  it('cancels a running or waiting task, and removes a cancelled or failed one', async () => {
    const running = scriptedJob('run');
    const failing = scriptedJob('fail');
    useUploadQueue.getState().enqueue(running.job);
    useUploadQueue.getState().enqueue(failing.job);
    await settle();
    useUploadQueue.getState().discard('run');
    expect(status('run')).toBe('cancelled');
    await settle();
    failing.runs[0]!.fail(new Error('x'));
    await settle();
    expect(status('fail')).toBe('failed');
    useUploadQueue.getState().discard('run');
    useUploadQueue.getState().discard('fail');
    expect(useUploadQueue.getState().tasks).toEqual({});
  });
});
