// @vitest-environment node
// Uploads against the development backend (the fetch path; the progress path runs in Chromium, see
// tests-pages/upload.test.mjs), the answer reader and the scale rule.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { withSignedInBackend } from '@/transport/testing/signedInBackend';
import { readImageHeaderSize } from './image-header';
import { imageUploadScale, jpegNameFor, scaledImageSize } from './prepare-image';
import { scaleInShell } from './shell-scaling';
import { IMAGE_PREPARE_FAILED, offerShellScaling, prepareImageForUpload, readUploadAnswer, uploadBroadcastAttachment, uploadMessageAttachment } from './index';

const UPLOAD_PATH = '/base/attachment/v2/message/upload';

describe('the answer reader', () => {
  test.each([
    ['the address in data.url', { success: true, data: { url: 'u1', fileId: 'f1' } }, { fileUrl: 'u1', fileId: 'f1' }],
    ['the answer itself without data', { fileUrl: 'u2', fileName: 'a.png', fileSize: 3 }, { fileUrl: 'u2', fileName: 'a.png', fileSize: 3 }],
    ['downloadUrl when url and fileUrl are missing', { data: { downloadUrl: 'u3' } }, { fileUrl: 'u3' }],
    ['url before the others', { data: { path: 'p', originalUrl: 'o', url: 'u' } }, { fileUrl: 'u' }],
    ['name before fileName, size before fileSize', { data: { url: 'u', name: 'n', fileName: 'fn', size: 1, fileSize: 2 } }, { fileUrl: 'u', fileName: 'n', fileSize: 1 }],
    [
      'every field',
      { data: { url: 'u', fileKey: 'k', bucketName: 'b', mimeType: 'video/mp4', thumbnailUrl: 't', width: 640, height: 360, duration: 12.5 } },
      { fileUrl: 'u', fileKey: 'k', bucketName: 'b', mimeType: 'video/mp4', thumbnailUrl: 't', width: 640, height: 360, duration: 12.5 },
    ],
    ['fields of the wrong type left unset', { data: { url: 'u', fileId: 7, width: {}, mimeType: ['x'], duration: 'long' } }, { fileUrl: 'u' }],
  ])('%s', (_name, answer, expected) => {
    expect(readUploadAnswer(answer)).toStrictEqual(expected);
  });

  test.each([
    ['success false with msg', { success: false, msg: '檔案類型不支援' }, '檔案類型不支援'],
    ['success false without msg', { success: false }, '上传失败'],
    ['no address at all', { success: true, data: { name: 'a' } }, '上传失败：返回数据缺少文件地址'],
    ['an empty answer', undefined, '上传失败：返回数据缺少文件地址'],
  ])('%s fails with its text', (_name, answer, message) => {
    expect(() => readUploadAnswer(answer)).toThrow(new Error(message));
  });
});

describe('the scale of a prepared image', () => {
  test.each([
    [12000, 3000, 10000, 2500],
    [3000, 12000, 2500, 10000],
    [8000, 8000, 6324, 6324],
    [10000, 4000, 10000, 4000],
    [50000, 1, 10000, 1],
  ])('%i × %i becomes %i × %i', (w, h, ew, eh) => {
    expect(scaledImageSize(w, h, imageUploadScale(w, h))).toEqual({ width: ew, height: eh });
  });

  test('a picture within the limits keeps scale 1', () => {
    expect(imageUploadScale(6000, 6000)).toBe(1);
  });

  test.each([
    ['photo.large.png', 'photo.large.jpg'],
    ['noext', 'noext.jpg'],
    ['.png', 'image.jpg'],
    ['', 'image.jpg'],
  ])('%j is renamed %j', (name, expected) => expect(jpegNameFor(name)).toBe(expected));
});

describe('image headers', () => {
  const png = (w: number, h: number) => {
    const b = new Uint8Array(33);
    b.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
    new DataView(b.buffer).setUint32(16, w);
    new DataView(b.buffer).setUint32(20, h);
    return b;
  };
  // SOI, an APP0 segment to skip, then SOF2 (progressive) with height 3000 and width 12000.
  const jpeg = new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 4, 1, 2, 0xff, 0xc2, 0, 11, 8, 0x0b, 0xb8, 0x2e, 0xe0, 3, 1, 0x22, 0]);
  const gif = new Uint8Array([...'GIF89a'].map((c) => c.charCodeAt(0)).concat([0x10, 0x27, 0x01, 0x00]));
  test.each([
    ['PNG', png(70000, 50000), { width: 70000, height: 50000 }],
    ['JPEG behind another segment', jpeg, { width: 12000, height: 3000 }],
    ['GIF', gif, { width: 10000, height: 1 }],
    ['a cut-off PNG', png(1, 1).subarray(0, 20), null],
    ['text', new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg"/>'), null],
  ])('%s', (_name, bytes, expected) => expect(readImageHeaderSize(bytes)).toEqual(expected));
});

describe('uploads against the development backend', () => {
  const signedIn = withSignedInBackend('upload', { apiBaseSuffix: '//' });

  const bytes = new Uint8Array([1, 2, 3, 4, 5]);
  const sha = createHash('sha256').update(bytes).digest('hex');

  test('a message attachment is stored and served back from its address', async () => {
    const uploaded = await uploadMessageAttachment(new File([bytes], '報價.pdf', { type: 'application/pdf' }), 'File');
    expect(uploaded).toMatchObject({ fileName: '報價.pdf', fileSize: 5, mimeType: 'application/pdf' });
    const [entry] = await signedIn.backend.requests();
    expect(entry).toMatchObject({ path: UPLOAD_PATH, fields: { messageType: 'File' }, files: [{ field: 'file', filename: '報價.pdf', sha256: sha }] });
    expect(entry.headers).toMatchObject({ satoken: signedIn.token, authorization: `Bearer ${signedIn.token}` });
    expect(new Uint8Array(await (await fetch(uploaded.fileUrl)).arrayBuffer())).toEqual(bytes);
  });

  test('a broadcast attachment travels as the GraphQL multipart request', async () => {
    const seen: number[] = [];
    const uploaded = await uploadBroadcastAttachment(new File([bytes], 'b.png', { type: 'image/png' }), 'Image', { onProgress: (p) => seen.push(p) });
    expect(seen).toEqual([100]);
    expect(uploaded).toMatchObject({ fileName: 'b.png', fileSize: 5, bucketName: 'kova-dev' });
    const entry = (await signedIn.backend.requests()).find((e) => e.operationName === 'UploadBroadcastAttachment');
    expect(entry?.variables).toMatchObject({ request: { messageType: 'Image', file: { filename: 'b.png', size: 5 } } });
    expect(entry?.files?.[0]).toMatchObject({ path: 'variables.request.file', sha256: sha });
    expect(new Uint8Array(await (await fetch(uploaded.fileUrl)).arrayBuffer())).toEqual(bytes);
  });

  test('a broadcast attachment the backend refuses fails with its msg', async () => {
    await expect(uploadBroadcastAttachment(new File([bytes], 'b.bin'), 'Sticker')).rejects.toThrow('不支持的类型：Sticker');
  });

  test.each([
    ['status 200, success false', { status: 200, body: '{"success":false,"msg":"文件類型不允許"}' }, '文件類型不允許'],
    ['status 200, success false without msg', { status: 200, body: '{"success":false}' }, '上传失败'],
    ['a body that is not JSON', { status: 200, body: 'OK', contentType: 'text/plain' }, '上传失败：返回数据缺少文件地址'],
    ['a status outside 2xx', { status: 502, body: '' }, '上传失败：502 Bad Gateway'],
  ])('%s', async (_name, fault, message) => {
    await signedIn.backend.control('fault', { match: { path: UPLOAD_PATH }, ...fault });
    await expect(uploadMessageAttachment(new File([bytes], 'x.bin'), 'File')).rejects.toThrow(new Error(message));
  });

  test('a 401 forces the token check: a dead token fails with the session text, a live one with the status', async () => {
    await signedIn.backend.control('fault', { match: { path: UPLOAD_PATH }, status: 401, times: 1, body: '' });
    await expect(uploadMessageAttachment(new File([bytes], 'x.bin'), 'File')).rejects.toThrow(new Error('上传失败：401 Unauthorized'));
    expect((await signedIn.backend.requests()).map((e) => e.operationName ?? e.path)).toEqual([UPLOAD_PATH, 'tokenCheck']);
    await signedIn.backend.control('revoke', { token: signedIn.token });
    await expect(uploadMessageAttachment(new File([bytes], 'x.bin'), 'File')).rejects.toThrow(new Error('登录状态已失效，请重新登录'));
    // The session is now known dead: the next upload fails at the guard and sends nothing.
    const before = (await signedIn.backend.requests()).length;
    await expect(uploadMessageAttachment(new File([bytes], 'x.bin'), 'File')).rejects.toThrow(new Error('登录状态已失效，请重新登录'));
    expect((await signedIn.backend.requests()).length).toBe(before);
  });

  test('an upload cancelled before it starts fails as an abort and sends nothing', async () => {
    const controller = new AbortController();
    controller.abort();
    const failure = await uploadMessageAttachment(new File([bytes], 'x.bin'), 'File', { signal: controller.signal }).catch((e: unknown) => e);
    expect(failure).toMatchObject({ name: 'AbortError', message: 'aborted' });
    expect(await signedIn.backend.requests()).toEqual([]);
  });
});

describe('scaling by the desktop shell', () => {
  // An http peer standing in for the shell's one-time address: it answers as told and notes what was asked.
  type Answer = { status: number; body: string; headers?: Record<string, string> };
  const asked: string[] = [];
  let answer: Answer = { status: 404, body: '' };
  const server = createServer((request, response) => {
    asked.push(request.url ?? '');
    response.writeHead(answer.status, { 'content-type': answer.status === 200 ? 'image/jpeg' : 'text/plain', ...answer.headers });
    response.end(answer.body);
  });
  let address = '';
  beforeAll(async () => {
    await new Promise<void>((ready) => server.listen(0, '127.0.0.1', ready));
    address = `http://127.0.0.1:${(server.address() as AddressInfo).port}/scaled`;
  });
  afterAll(() => new Promise<void>((done) => server.close(() => done())));

  /** A PNG that is its header alone, stating w × h: only the header is read before the shell is asked. */
  const pngOf = (w: number, h: number, name = 'wide.png') => {
    const b = new Uint8Array(33);
    b.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
    new DataView(b.buffer).setUint32(16, w);
    new DataView(b.buffer).setUint32(20, h);
    return new File([b], name, { type: 'image/png', lastModified: 1_700_000_000_000 });
  };
  const offered = (file: File) => {
    offerShellScaling(file, address);
    return file;
  };

  test('a picture too large is asked for at the rules\' size, stored orientation, quality 92, and kept as the shell turned it', async () => {
    asked.length = 0;
    answer = { status: 200, body: 'JPEG', headers: { 'X-Kova-Original-Width': '3000', 'X-Kova-Original-Height': '12000', 'X-Kova-Width': '2500', 'X-Kova-Height': '10000' } };
    const prepared = await prepareImageForUpload(offered(pngOf(12000, 3000, 'photo.large.png')));
    expect(asked).toEqual(['/scaled?width=10000&height=2500&quality=92']);
    expect({ ...prepared, file: undefined }).toEqual({ file: undefined, resized: true, originalWidth: 3000, originalHeight: 12000, width: 2500, height: 10000 });
    expect([prepared.file.name, prepared.file.type, prepared.file.lastModified, await prepared.file.text()]).toEqual(['photo.large.jpg', 'image/jpeg', 1_700_000_000_000, 'JPEG']);
  });

  test('a picture the shell refuses fails with the preparation text; the offer is good for one ask', async () => {
    asked.length = 0;
    answer = { status: 422, body: 'Fatal error reading PNG image file' };
    const file = offered(pngOf(12000, 3000));
    await expect(prepareImageForUpload(file)).rejects.toThrow(new Error(IMAGE_PREPARE_FAILED));
    // Asked again, the page has no offer left: it would decode the picture itself.
    expect(await scaleInShell(file, { width: 10000, height: 2500 }, 0.92)).toBeNull();
    expect(asked).toHaveLength(1);
  });

  test.each([
    ['the offer expired or was used', { status: 404, body: 'this file was not picked here, or was read already: pick it again' }],
    ['no decoder of the shell reads it', { status: 415, body: 'no decoder here reads this picture' }],
    ['an answer without its sizes', { status: 200, body: 'JPEG' }],
  ])('%s: the page goes its own way', async (_name, fault) => {
    answer = fault;
    expect(await scaleInShell(offered(pngOf(12000, 3000)), { width: 10000, height: 2500 }, 0.92)).toBeNull();
  });

  test('a picture within the limits, or one without an offer, never asks the shell', async () => {
    asked.length = 0;
    answer = { status: 500, body: '' };
    await expect(prepareImageForUpload(offered(pngOf(800, 600)))).rejects.toThrow(new Error(IMAGE_PREPARE_FAILED));
    expect(await scaleInShell(pngOf(12000, 3000), { width: 10000, height: 2500 }, 0.92)).toBeNull();
    expect(asked).toEqual([]);
  });
});
