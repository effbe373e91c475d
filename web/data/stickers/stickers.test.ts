// @vitest-environment node
// Sticker packages against the development backend: the catalogue caches, one download per package, the
// archive's pictures in the media cache (thumbnails and strangers skipped) and archives out of bounds refused.
import { resolveObjectURL } from 'node:buffer';
import { strToU8, zipSync } from 'fflate';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { appConfig } from '@/transport/appConfig';
import { installAuthSnapshotSource } from '@/transport/authSnapshot';
import { startFakeBackend, type FakeBackend } from '@/transport/testing/fakeBackend';
import { clearMediaCache } from '@/data/media/media-cache';
import { getStickerPackage, listStickerPackages, resolveStickerImage } from './index';
import { STICKER_ARCHIVE_REFUSED, stickerEntryTarget, unpackStickerArchive } from './sticker-archive';
import { resetStickerCatalogue } from './sticker-catalogue';

describe('archive entries', () => {
  const ids = new Set(['123', '7']);
  test.each([
    ['pkg/123.PNG', { stickerId: '123', type: 'image/png' }],
    ['pkg/123_t.png', null],
    ['a/b/ 7.jpeg ', { stickerId: '7', type: 'image/jpeg' }],
    ['7.JPG', { stickerId: '7', type: 'image/jpeg' }],
    ['7.gif', { stickerId: '7', type: 'image/gif' }],
    ['7.webp', { stickerId: '7', type: 'image/webp' }],
    ['pkg/999.png', null],
    ['pkg/123.svg', null],
    ['pkg/manifest.json', null],
    ['pkg/', null],
  ])('%j', (name, expected) => expect(stickerEntryTarget(name, ids)).toEqual(expected));

  const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);
  test('a normal archive gives its stickers, deflated or stored', () => {
    const archive = zipSync({ 'p/123.png': [png, { level: 0 }], 'p/123_t.png': png, 'p/7.gif': [png, { level: 6 }], 'p/notes.txt': strToU8('x') });
    const images = unpackStickerArchive(archive, ids);
    expect(images.map((i) => [i.stickerId, i.blob.type, i.blob.size]).sort()).toEqual([['123', 'image/png', 4], ['7', 'image/gif', 4]]);
  });

  const entries = (count: number) => Object.fromEntries(Array.from({ length: count }, (_, i) => [`p/${i}.png`, png]));
  test.each([
    ['500 entries are accepted', zipSync(entries(500)), null],
    ['501 entries are too many', zipSync(entries(501)), STICKER_ARCHIVE_REFUSED],
    ['more than 50 MiB once inflated', zipSync({ 'p/123.png': new Uint8Array(50 * 1024 * 1024 + 1) }, { level: 1 }), STICKER_ARCHIVE_REFUSED],
    ['a name climbing out', zipSync({ '../123.png': png }), STICKER_ARCHIVE_REFUSED],
    ['an absolute name', zipSync({ '/etc/123.png': png }), STICKER_ARCHIVE_REFUSED],
    ['bytes that are no zip', strToU8('<html>maintenance</html>'), STICKER_ARCHIVE_REFUSED],
  ])('%s', (_name, archive, refusal) => {
    const unpack = () => unpackStickerArchive(archive, ids);
    if (refusal) expect(unpack).toThrow(new Error(refusal));
    else expect(unpack).not.toThrow();
  });
});

describe('packages from the development backend', () => {
  let backend: FakeBackend;
  const token = 'sticker-token';
  const downloads = async () => (await backend.requests()).filter((e) => e.path?.startsWith('/base/sticker/package/v1/download/')).map((e) => e.path);
  const operations = async (name: string) => (await backend.requests()).filter((e) => e.operationName === name).length;

  beforeAll(async () => {
    backend = await startFakeBackend();
    Object.assign(appConfig, { apiBaseUrl: `${backend.url}/`, bffBaseUrl: `${backend.url}/graphql`, socketUrl: `${backend.url}/kova`, dataMode: 'real' });
    installAuthSnapshotSource(() => ({ isAuthenticated: true, token }));
  });
  afterAll(async () => {
    installAuthSnapshotSource(null);
    await backend.stop();
  });
  beforeEach(async () => {
    await backend.control('reset', {});
    await backend.control('tokens', { token });
    resetStickerCatalogue();
    await clearMediaCache();
  });

  test('the list is loaded once and shared; a reload asks again', async () => {
    const [a, b] = await Promise.all([listStickerPackages(), listStickerPackages()]);
    expect(a).toBe(b);
    expect(a.map((p) => p.id)).toEqual(['pkg-cats', 'pkg-dogs']);
    await listStickerPackages();
    expect(await operations('StickerPackageList')).toBe(1);
    await listStickerPackages({ reload: true });
    expect(await operations('StickerPackageList')).toBe(2);
  });

  test('a failed list is not cached', async () => {
    await backend.control('answer', { operationName: 'StickerPackageList', answer: { success: false, msg: '維護中' } });
    await expect(listStickerPackages()).rejects.toThrow('維護中');
    await backend.control('answer', { operationName: 'StickerPackageList' });
    expect(await listStickerPackages()).toHaveLength(2);
  });

  test.each([
    ['a blank id', '  ', '貼圖包 ID 無效'],
    ['an unknown package', 'pkg-none', '贴图包不存在'],
  ])('details of %s fail', async (_name, id, message) => {
    await expect(getStickerPackage(id)).rejects.toThrow(message);
  });

  test('two stickers of one package asked at once download it once; the pictures are the archive\'s', async () => {
    const [first, second] = await Promise.all([resolveStickerImage('pkg-cats', '101'), resolveStickerImage(' pkg-cats ', '103')]);
    expect(await downloads()).toEqual(['/base/sticker/package/v1/download/pkg-cats']);
    for (const url of [first, second]) {
      const blob = resolveObjectURL(url!);
      expect(blob?.type).toBe('image/png');
      // The sticker (48 × 48), not its 16 × 16 thumbnail.
      const header = new DataView(await blob!.slice(16, 24).arrayBuffer());
      expect([header.getUint32(0), header.getUint32(4)]).toEqual([48, 48]);
    }
    // A later sticker of the package comes from the media cache.
    expect(await resolveStickerImage('pkg-cats', '102')).toMatch(/^blob:/);
    expect(await downloads()).toHaveLength(1);
    expect(await resolveStickerImage('pkg-cats', '101_t')).toBeNull();
  });

  test('a package whose detail lists no stickers is never downloaded', async () => {
    await backend.control('answer', { operationName: 'StickerPackageItem', answer: { success: true, data: { id: 'pkg-dogs', name: '', stickers: [] } } });
    expect(await resolveStickerImage('pkg-dogs', '201')).toBeNull();
    expect(await downloads()).toEqual([]);
  });

  test.each([['too-many-entries'], ['too-large'], ['escaping-path']])('an archive %s is refused, and the next request tries again', async (kind) => {
    await backend.control('sticker-archive', { packageId: 'pkg-dogs', kind });
    await expect(resolveStickerImage('pkg-dogs', '201')).rejects.toThrow(STICKER_ARCHIVE_REFUSED);
    await backend.control('sticker-archive', { packageId: 'pkg-dogs' });
    expect(await resolveStickerImage('pkg-dogs', '201')).toMatch(/^blob:/);
    expect(await downloads()).toHaveLength(2);
  });

  test('a 500 with a msg fails with the status and the msg', async () => {
    await backend.control('fault', { match: { path: '/base/sticker/package/v1/download/pkg-cats' }, status: 500, body: '{"msg":"儲存服務離線"}' });
    await expect(resolveStickerImage('pkg-cats', '102')).rejects.toThrow(new Error('下載貼圖包失敗：500 Internal Server Error：儲存服務離線'));
  });
});
