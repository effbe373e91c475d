import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { MAX_DOWNLOAD_TASKS, normaliseProgress, downloadTaskKey, useDownloadQueue, type DownloadJob } from './download-queue';
import { isLongImage, previewKindOf } from './file-kind';
import { clearMediaCache, readCachedMedia, writeCachedMedia } from '@/data/media/media-cache';
import { remoteAddress } from '@/data/media/remote-address';
import { addressFingerprint, freshRecovery, recoverMedia, resolveMedia, type MediaRequest } from './media-resolution';
import { analyseFrame, candidateTimes, isBlankFrame } from './video-still';

// jsdom has no object URLs; these stand-ins count what is made and revoked.
const made: string[] = [];
const revoked: string[] = [];
beforeAll(() => {
  let n = 0;
  URL.createObjectURL = () => {
    const url = `blob:test/${++n}`;
    made.push(url);
    return url;
  };
  URL.revokeObjectURL = (url: string) => void revoked.push(url);
});
afterEach(async () => {
  await clearMediaCache();
  useDownloadQueue.getState().clear();
});

const blob = (text = 'png') => new Blob([text], { type: 'image/png' });

describe('media cache', () => {
  it('serves one object URL per key and replaces it on refresh', async () => {
    const written = await writeCachedMedia(' f1 ', blob(), 'thumbnail');
    expect(await readCachedMedia('f1', 'thumbnail')).toBe(written);
    expect(await readCachedMedia('f1', 'full')).toBeNull();
    const fresh = await readCachedMedia('f1', 'thumbnail', { refresh: true });
    expect(fresh).not.toBe(written);
    expect(revoked).toContain(written);
  });

  it('refuses an empty blob', async () => {
    await expect(writeCachedMedia('f2', new Blob([]))).rejects.toThrow('blob 不可為空');
  });
});

describe('media resolution', () => {
  const image: MediaRequest = { primary: 'https://cdn.example/t.png', fallback: 'https://cdn.example/full.png', fileId: 'img-1', mediaType: 'image' };

  it.each<[string, MediaRequest, boolean]>([
    ['image by file id: cached', { fileId: 'a', mediaType: 'image' }, true],
    ['local image: its own address', { fileId: 'a', primary: 'blob:x', mediaType: 'image' }, false],
    ['video preferring the full file: its address', { fileId: 'a', primary: 'https://v', mediaType: 'video' }, false],
    ['video still: cached', { fileId: 'a', mediaType: 'video', preferThumbnail: true }, true],
    ['voice: its address', { fileId: 'a', primary: 'https://v.m4a', mediaType: 'voice' }, false],
  ])('%s', async (_, req, cached) => {
    const download = vi.fn(async () => blob());
    const answer = await resolveMedia(req, { download });
    expect(download).toHaveBeenCalledTimes(cached ? 1 : 0);
    expect(answer.url.startsWith('blob:test/')).toBe(cached);
  });

  it('falls back from a failing thumbnail to the full address once, then to a download by file id', async () => {
    const download = vi.fn(async () => blob());
    const state = freshRecovery();
    const plain = { ...image, fileId: undefined };
    expect(await resolveMedia(plain, { download })).toEqual({ url: image.primary, error: false });
    expect(await recoverMedia(image, image.primary!, state, { download })).toEqual({ url: image.fallback, error: false });
    const third = await recoverMedia(image, image.fallback!, state, { download });
    expect(third.url).toMatch(/^blob:test\//);
    expect(download).toHaveBeenCalledWith('img-1', true);
    expect(await recoverMedia(image, third.url, state, { download })).toEqual({ url: '', error: true });
  });

  it('a failed download shows the plain address, and flags videos', async () => {
    const download = vi.fn(async () => Promise.reject(new Error('boom')));
    expect(await resolveMedia({ ...image, primary: 'https://p' }, { download })).toEqual({ url: 'https://p', error: false });
    expect(await resolveMedia({ fileId: 'v', primary: 'https://v', mediaType: 'video', preferThumbnail: true }, { download })).toEqual({ url: 'https://v', error: true });
  });

  it('fingerprints addresses without revealing them', () => {
    const print = addressFingerprint('https://cdn.example/secret/clip.MP4?token=abc#t');
    expect(print).toMatch(/^kind=https len=47 hash=[0-9a-z]{6} ext=mp4 query=true fragment=true$/);
    expect(print).not.toContain('secret');
  });
});

describe('download queue', () => {
  const job = (key: string, outcome: Promise<unknown> = new Promise(() => {}), open = vi.fn()): DownloadJob => ({ key, download: () => outcome, open });

  it('runs two, queues three and rejects the sixth', () => {
    const queue = useDownloadQueue.getState();
    const statuses = ['a', 'b', 'c', 'd', 'e', 'f'].map((k) => queue.add(job(k)).status);
    expect(statuses).toEqual(['downloading', 'downloading', 'queued', 'queued', 'queued', 'rejected']);
    expect(MAX_DOWNLOAD_TASKS).toBe(5);
  });

  it('a repeated key only updates its open action', async () => {
    const first = vi.fn();
    const second = vi.fn();
    let finish!: () => void;
    const done = new Promise<void>((resolve) => (finish = resolve));
    useDownloadQueue.getState().add(job('same', done, first));
    expect(useDownloadQueue.getState().add(job('same', new Promise(() => {}), second)).status).toBe('downloading');
    finish();
    await vi.waitFor(() => expect(second).toHaveBeenCalledTimes(1));
    expect(first).not.toHaveBeenCalled();
    expect(useDownloadQueue.getState().tasks.same).toMatchObject({ status: 'downloaded', progress: { percent: 100 } });
  });

  it('starts the oldest waiting task when one ends, failed or cancelled', async () => {
    const queue = useDownloadQueue.getState();
    let fail!: (e: Error) => void;
    queue.add(job('one', new Promise((_, reject) => (fail = reject))));
    queue.add(job('two'));
    queue.add(job('three'));
    queue.add(job('four'));
    fail(new Error('net'));
    await vi.waitFor(() => expect(useDownloadQueue.getState().tasks.three?.status).toBe('downloading'));
    expect(useDownloadQueue.getState().tasks.one).toMatchObject({ status: 'failed', error: 'net' });
    queue.cancel('two');
    expect(useDownloadQueue.getState().tasks.two?.status).toBe('cancelled');
    expect(useDownloadQueue.getState().tasks.four?.status).toBe('downloading');
  });

  it.each([
    [{ loaded: 50, total: 200 }, { loaded: 50, total: 200, percent: 25, indeterminate: false }],
    [{ loaded: 300, total: 200 }, { loaded: 300, total: 200, percent: 100, indeterminate: false }],
    [{ loaded: 10 }, { loaded: 10, total: 0, percent: 0, indeterminate: true }],
    [{ loaded: 1, percent: -5 }, { loaded: 1, total: 0, percent: 0, indeterminate: true }],
  ])('progress %j', (report, expected) => {
    expect(normaliseProgress(report)).toEqual(expected);
  });

  it.each([
    [['file', { fileId: ' f1 ', url: 'https://x' }], 'file:f1'],
    [['video', { url: 'https://x' }], 'https://x'],
    [['file', { messageId: 'm1', fileName: 'a' }], 'm1'],
    [['file', { fileName: 'a.zip' }], 'a.zip'],
    [['file', {}], 'unknown'],
  ] as const)('task key %j', ([type, ids], key) => {
    expect(downloadTaskKey(type, ids)).toBe(key);
  });
});

describe('addresses from messages', () => {
  it.each([
    ['https://files.example.com/a.pdf', 'https://files.example.com/a.pdf'],
    [' http://127.0.0.1:8787/x ', 'http://127.0.0.1:8787/x'],
    ['/an/absolute/path', null],
    ['~/secret.txt', null],
    ['file:///etc/passwd', null],
    ['FILE:/etc/passwd', null],
    ['kova://localhost/index.html', null],
    ['javascript:alert(1)', null],
    ['data:text/html,<b>x</b>', null],
    ['blob:kova://localhost/1', null],
    ['smb://host/share', null],
    ['http://', null],
    ['', null],
  ])('%s is %s as a remote address', (given, expected) => {
    expect(remoteAddress(given)).toBe(expected);
  });
});

describe('file kinds and pictures', () => {
  it.each([
    ['application/pdf', 'x.bin', 'pdf'],
    ['', 'report.PDF', 'pdf'],
    ['application/octet-stream', 'report.pdf', 'pdf'],
    // A page or script named like a PDF is not shown as one.
    ['text/html', 'invoice.pdf', undefined],
    ['image/svg+xml', 'invoice.pdf', 'image'],
    ['application/javascript', 'https://x/a.pdf', undefined],
    ['', 'https://x/clip.webm?dl=1', 'video'],
    ['audio/mpeg', 'x', 'audio'],
    ['', 'song.ogg', 'audio'],
    ['image/heic', '', 'image'],
    ['application/zip', 'a.zip', undefined],
  ])('%s %s → %s', (mime, name, kind) => {
    expect(previewKindOf(mime, name)).toBe(kind);
  });

  it.each([
    [undefined, 100, 250, true],
    [undefined, 100, 249, false],
    [undefined, 300, 100, true],
    [true, 1, 1, true],
    [undefined, 0, 500, false],
  ])('long picture flag %s %sx%s → %s', (flag, w, h, long) => {
    expect(isLongImage(flag, w, h)).toBe(long);
  });
});

describe('video stills', () => {
  it.each([
    [undefined, [0]],
    [0.1, [0.05]],
    [2, [0.1, 0.5, 0.8, 1.2, 1.6]],
    [60, [0.1, 1, 2.5, 5, 10]],
    [0.3, [0.1, 0.24]],
  ])('candidate times for %s s', (duration, times) => {
    expect(candidateTimes(duration)).toEqual(times);
  });

  const frame = (rgba: number[], count = 100) => Uint8ClampedArray.from({ length: count * 4 }, (_, i) => rgba[i % 4]!);
  it.each([
    ['black', frame([0, 0, 0, 255]), true],
    ['transparent white', frame([255, 255, 255, 0]), true],
    ['grey', frame([128, 128, 128, 255]), false],
  ])('%s frame blank: %s', (_, pixels, blank) => {
    expect(isBlankFrame(analyseFrame(pixels))).toBe(blank);
  });

  it('samples at most about 4096 pixels of a large frame', () => {
    const big = new Uint8ClampedArray(480 * 1000 * 4);
    for (let i = 0; i < big.length; i += 4) big[i + 3] = 255;
    expect(analyseFrame(big)).toEqual({ mean: 0, deviation: 0, darkShare: 1, brightShare: 0 });
  });
});
