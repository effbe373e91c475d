// Real PNG pictures made on the spot: the stickers the stand-in serves (round faces in a colour), one-colour
// pictures, and larger pictures for benchmarks.
import { deflateSync } from 'node:zlib';
import { crc32 } from './zip.mjs';

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A PNG of filtered scanlines `raw` (each row a filter byte, then its pixels): 8-bit RGB, or RGBA with `alpha`. */
export function encodePng(width, height, raw, { alpha = true, level = 6 } = {}) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, alpha ? 6 : 2, 0, 0, 0], 8); // 8 bits, RGBA or RGB, deflate, no filter, no interlace
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header), chunk('IDAT', deflateSync(raw, { level })), chunk('IEND', Buffer.alloc(0))]);
}

/** A width × height PNG of one colour [r, g, b, a]. */
export function solidPng(width, height, [r, g, b, a = 255]) {
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: width }, () => [r, g, b, a]).flat())]);
  return encodePng(width, height, Buffer.concat(Array.from({ length: height }, () => row)));
}

/** A size × size PNG of a round face in colour [r, g, b] on a transparent ground: two eyes and a smile. */
export function facePng(size, [r, g, b]) {
  const c = (size - 1) / 2;
  const radius = size / 2 - 0.5;
  const dark = [40, 30, 30, 255];
  const pixel = (x, y) => {
    const dx = x - c;
    const dy = y - c;
    if (dx * dx + dy * dy > radius * radius) return [0, 0, 0, 0];
    const eye = radius * 0.14;
    for (const ex of [-0.35, 0.35]) {
      const ox = dx - ex * radius;
      const oy = dy + 0.25 * radius;
      if (ox * ox + oy * oy <= eye * eye) return dark;
    }
    const mouth = Math.hypot(dx, dy - 0.05 * radius);
    if (dy > 0.15 * radius && Math.abs(mouth - 0.5 * radius) <= Math.max(0.7, radius * 0.07)) return dark;
    return [r, g, b, 255];
  };
  const rows = Array.from({ length: size }, (_, y) => Buffer.from([0, ...Array.from({ length: size }, (_, x) => pixel(x, y)).flat()]));
  return encodePng(size, size, Buffer.concat(rows));
}
