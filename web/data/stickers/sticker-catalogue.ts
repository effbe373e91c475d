// The sticker package list and each package's stickers, cached for the page's lifetime. Concurrent requests
// share one load; a failure is never cached, so the next request tries again.
import { callOperation } from '@/data/backend-api/envelope';
import { isObj, text, type Obj } from '@/utilities/values';
import { callSiteOperations } from '@/transport/operations';

export interface StickerPackage {
  id: string;
  name: string;
  iconId?: string;
}

export interface Sticker {
  id: string;
  fileId: string;
  packageId: string;
}

export interface StickerPackageDetail {
  id: string;
  name: string;
  stickers: Sticker[];
}

const idText = (value: unknown): string | undefined => (typeof value === 'number' && Number.isFinite(value) ? String(value) : text(value)?.trim());

export function readStickerPackages(data: unknown): StickerPackage[] {
  const items = isObj(data) && Array.isArray(data.items) ? data.items : [];
  return items.filter(isObj).flatMap((item) => {
    const id = idText(item.id);
    if (!id) return [];
    const iconId = idText(item.iconId);
    return [{ id, name: typeof item.name === 'string' ? item.name : '', ...(iconId ? { iconId } : {}) }];
  });
}

export function readStickerPackageDetail(data: unknown): StickerPackageDetail | null {
  const id = isObj(data) ? idText(data.id) : undefined;
  if (!isObj(data) || !id) return null;
  const stickers = (Array.isArray(data.stickers) ? data.stickers : []).filter(isObj).flatMap((s: Obj) => {
    const stickerId = idText(s.id);
    const fileId = idText(s.fileId);
    return stickerId && fileId ? [{ id: stickerId, fileId, packageId: idText(s.packageId) ?? id }] : [];
  });
  return { id, name: typeof data.name === 'string' ? data.name : '', stickers };
}

let packages: StickerPackage[] | null = null;
let listing: Promise<StickerPackage[]> | null = null;
const details = new Map<string, StickerPackageDetail>();
const detailLoads = new Map<string, Promise<StickerPackageDetail>>();

function failure(envelope: { msg?: unknown }, fallback: string): Error {
  return new Error(text(envelope.msg) ?? fallback);
}

/** The cached package list; the first call (or `reload`) loads it from the backend. */
export function listStickerPackages(options: { reload?: boolean } = {}): Promise<StickerPackage[]> {
  if (packages && !options.reload) return Promise.resolve(packages);
  if (listing && !options.reload) return listing;
  const load = (async () => {
    const envelope = await callOperation(callSiteOperations.stickerPackageList, { request: {} });
    if (envelope.success !== true) throw failure(envelope, '获取贴图包失败');
    return readStickerPackages(envelope.data);
  })();
  listing = load;
  load.then(
    (list) => {
      if (listing === load) packages = list;
    },
    () => undefined,
  ).finally(() => {
    if (listing === load) listing = null;
  });
  return load;
}

export function getStickerPackage(packageId: string): Promise<StickerPackageDetail> {
  const id = packageId.trim();
  if (!id) return Promise.reject(new Error('貼圖包 ID 無效'));
  const cached = details.get(id);
  if (cached) return Promise.resolve(cached);
  const running = detailLoads.get(id);
  if (running) return running;
  const load = (async () => {
    const envelope = await callOperation(callSiteOperations.stickerPackageItem, { request: { id } });
    const detail = envelope.success === true ? readStickerPackageDetail(envelope.data) : null;
    if (!detail) throw failure(envelope.success === true ? {} : envelope, '获取贴图包详情失败');
    details.set(id, detail);
    return detail;
  })().finally(() => detailLoads.delete(id));
  detailLoads.set(id, load);
  return load;
}

/** The list, then every package's stickers at once; a package that fails is left for later. */
export async function preloadStickerPackages(): Promise<void> {
  const list = await listStickerPackages();
  await Promise.allSettled(list.map((pkg) => getStickerPackage(pkg.id)));
}

/** Drops the page's caches (tests; the page itself keeps them until it reloads). */
export function resetStickerCatalogue(): void {
  packages = null;
  listing = null;
  details.clear();
  detailLoads.clear();
}
