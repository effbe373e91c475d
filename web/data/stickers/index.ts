export {
  getStickerPackage,
  listStickerPackages,
  preloadStickerPackages,
  readStickerPackageDetail,
  readStickerPackages,
  type Sticker,
  type StickerPackage,
  type StickerPackageDetail,
} from './sticker-catalogue';
export { downloadStickerPackageImages, resolveStickerImage, stickerCacheKey } from './sticker-images';
export { DOWNLOADED_STICKER_PACKAGES_KEY, isStickerPackageDownloaded, markStickerPackageDownloaded } from './downloaded-packages';
export { STICKER_ARCHIVE_REFUSED } from './sticker-archive';
