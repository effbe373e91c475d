// Sticker packages: the catalogue (StickerPackageList, StickerPackageItem) and each package's zip archive
// (POST /base/sticker/package/v1/download/<id>), with real small PNG stickers made at start. A test can have a
// package's archive served out of bounds (control: sticker-archive) to see the client refuse it.
import { failed, ok } from './envelope.mjs';
import { facePng, solidPng } from './png.mjs';
import { storedZip } from './zip.mjs';

export const STICKER_PACKAGES = [
  { id: 'pkg-cats', name: '貓咪日常', iconId: 'sticker-icon-cats', stickers: [['101', [240, 160, 60]], ['102', [90, 160, 240]], ['103', [120, 200, 90]]] },
  { id: 'pkg-dogs', name: '狗狗', iconId: 'sticker-icon-dogs', stickers: [['201', [200, 80, 80]], ['202', [160, 100, 220]]] },
];

const packageOf = (id) => STICKER_PACKAGES.find((p) => p.id === id);

/** A package's icon, served under its icon id: the face of its first sticker. Null for any other id. */
export function stickerIcon(fileId) {
  const pkg = STICKER_PACKAGES.find((p) => p.iconId === fileId);
  return pkg ? { name: `${fileId}.png`, mimeType: 'image/png', data: facePng(48, pkg.stickers[0][1]) } : null;
}

/** The archive as the backend lays it out: stickers in a folder, each with its "_t" thumbnail, plus a manifest. */
function packageArchive(pkg) {
  const entries = [{ name: `${pkg.id}/manifest.json`, data: Buffer.from(JSON.stringify({ id: pkg.id, name: pkg.name })) }];
  pkg.stickers.forEach(([id, colour], i) => {
    // One sticker's extension in capitals and deflated, as archives made on other systems come.
    const ext = i === pkg.stickers.length - 1 ? 'PNG' : 'png';
    entries.push({ name: `${pkg.id}/${id}.${ext}`, data: facePng(48, colour), deflate: i % 2 === 1 });
    entries.push({ name: `${pkg.id}/${id}_t.png`, data: facePng(16, colour) });
  });
  return storedZip(entries);
}

/** Archives out of bounds, by the name a test gives to the control call. */
const OUT_OF_BOUNDS = {
  'too-many-entries': (pkg) => storedZip(Array.from({ length: 600 }, (_, i) => ({ name: `${pkg.id}/${i}.png`, data: Buffer.from([i & 0xff]) }))),
  // 64 MiB of zeros deflate to a few tens of kilobytes.
  'too-large': (pkg) => storedZip([{ name: `${pkg.id}/${pkg.stickers[0][0]}.png`, data: Buffer.alloc(64 * 1024 * 1024), deflate: true }]),
  'escaping-path': (pkg) => storedZip([{ name: `../../${pkg.stickers[0][0]}.png`, data: solidPng(4, 4, [0, 0, 0]) }]),
};

export const STICKER_ARCHIVE_KINDS = Object.keys(OUT_OF_BOUNDS);

/** The archive of a package (null for an unknown one), or the out-of-bounds one a test asked for. */
export function stickerArchive(state, packageId) {
  const pkg = packageOf(packageId);
  if (!pkg) return null;
  const kind = state.stickerArchives?.get(packageId);
  return kind ? OUT_OF_BOUNDS[kind](pkg) : packageArchive(pkg);
}

export const stickerHandlers = {
  StickerPackageList: () => ok({ items: STICKER_PACKAGES.map(({ id, name, iconId }) => ({ id, name, iconId })) }),
  StickerPackageItem: ({ request }) => {
    const pkg = packageOf(String(request?.id ?? ''));
    if (!pkg) return failed('贴图包不存在');
    return ok({ id: pkg.id, name: pkg.name, stickers: pkg.stickers.map(([id]) => ({ id, fileId: `sticker-file-${id}`, packageId: pkg.id })) });
  },
};
