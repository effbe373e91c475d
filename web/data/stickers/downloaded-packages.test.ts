import { beforeEach, expect, test } from 'vitest';
import { DOWNLOADED_STICKER_PACKAGES_KEY, isStickerPackageDownloaded, markStickerPackageDownloaded, resetDownloadedStickerPackages } from './downloaded-packages';

beforeEach(() => {
  localStorage.clear();
  resetDownloadedStickerPackages();
});

test.each([
  ['a JSON array of ids, trimmed, blanks dropped', '[" pkg-a ", "", "  ", 7, "pkg-b"]', ['pkg-a', 'pkg-b']],
  ['text that is not JSON', '[pkg-a', []],
  ['JSON that is not an array', '{"pkg-a":true}', []],
])('reads %s', (_name, stored, expected) => {
  localStorage.setItem(DOWNLOADED_STICKER_PACKAGES_KEY, stored);
  for (const id of expected) expect(isStickerPackageDownloaded(id)).toBe(true);
  expect(isStickerPackageDownloaded('pkg-c')).toBe(false);
});

test('an addition writes the whole list back; blank ids are ignored', () => {
  localStorage.setItem(DOWNLOADED_STICKER_PACKAGES_KEY, '["pkg-a"]');
  markStickerPackageDownloaded(' pkg-b ');
  markStickerPackageDownloaded('  ');
  expect(JSON.parse(localStorage.getItem(DOWNLOADED_STICKER_PACKAGES_KEY)!)).toEqual(['pkg-a', 'pkg-b']);
  expect(isStickerPackageDownloaded('  ')).toBe(false);
});
