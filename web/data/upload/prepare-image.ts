// Scales very large pictures down before they are uploaded: the backend and the customers' apps refuse or
// choke on them. The size is read from the header first, so a picture too large to decode safely is refused
// before the page tries to hold it in memory. A picture the desktop shell offers to scale is scaled there.
import { IMAGE_HEADER_BYTES, readImageHeaderSize, type ImageSize } from './image-header';
import { scaleInShell, ShellScalingRefused } from './shell-scaling';

export const MAX_IMAGE_SIDE = 10_000;
export const MAX_IMAGE_PIXELS = 40_000_000;
export const IMAGE_JPEG_QUALITY = 0.92;
/** A decoded picture takes four bytes a pixel; above this the page would need gigabytes just to read it. */
export const MAX_DECODE_PIXELS = 120_000_000;
export const IMAGE_PREPARE_FAILED = '圖片壓縮失敗，請重新選擇圖片';
const LOG_TAG = '[image-upload-preprocess]';

export interface PreparedImage {
  file: File;
  resized: boolean;
  originalWidth: number;
  originalHeight: number;
  width: number;
  height: number;
}

/** The factor a w × h picture is drawn at: within both side limits and the pixel limit, never enlarged. */
export function imageUploadScale(width: number, height: number): number {
  let scale = Math.min(1, MAX_IMAGE_SIDE / width, MAX_IMAGE_SIDE / height);
  if (width * height > MAX_IMAGE_PIXELS) scale = Math.min(scale, Math.sqrt(MAX_IMAGE_PIXELS / (width * height)));
  return scale;
}

export function scaledImageSize(width: number, height: number, scale: number): ImageSize {
  return { width: Math.max(1, Math.floor(width * scale)), height: Math.max(1, Math.floor(height * scale)) };
}

/** "photo.large.png" → "photo.large.jpg"; a name that is all extension becomes "image.jpg". */
export function jpegNameFor(name: string): string {
  const dot = name.lastIndexOf('.');
  const stem = (dot > 0 ? name.slice(0, dot) : dot === 0 ? '' : name).trim();
  return `${stem || 'image'}.jpg`;
}

interface Decoded {
  source: CanvasImageSource;
  width: number;
  height: number;
  release(): void;
}

async function decodeWithElement(file: Blob): Promise<Decoded> {
  const url = URL.createObjectURL(file);
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    return { source: image, width: image.naturalWidth, height: image.naturalHeight, release: () => URL.revokeObjectURL(url) };
  } catch (error) {
    URL.revokeObjectURL(url);
    throw error;
  }
}

async function decodeImage(file: Blob): Promise<Decoded> {
  if (typeof createImageBitmap !== 'function') return decodeWithElement(file);
  const bitmap = await createImageBitmap(file);
  return { source: bitmap, width: bitmap.width, height: bitmap.height, release: () => bitmap.close() };
}

/** The size the header states; refuses, before decoding, a picture that states more pixels than the page can decode. */
async function checkedHeaderSize(file: File): Promise<ImageSize | null> {
  const stated = await headerSize(file);
  if (stated && stated.width * stated.height > MAX_DECODE_PIXELS) {
    console.warn(`${LOG_TAG} image too large to decode`, { name: file.name, ...stated });
    throw new Error(IMAGE_PREPARE_FAILED);
  }
  return stated;
}

function refuseUndecodable(file: File, error: unknown): never {
  console.warn(`${LOG_TAG} image could not be decoded`, { name: file.name, type: file.type }, error);
  throw new Error(IMAGE_PREPARE_FAILED, { cause: error });
}

async function decode(file: File): Promise<Decoded> {
  try {
    return await decodeImage(file);
  } catch (error) {
    refuseUndecodable(file, error);
  }
}

async function headerSize(file: Blob): Promise<ImageSize | null> {
  return readImageHeaderSize(new Uint8Array(await file.slice(0, IMAGE_HEADER_BYTES).arrayBuffer()));
}

/** Draws on white (a JPEG has no transparency; transparent parts would turn black) and encodes as JPEG. */
async function encodeJpeg(decoded: Decoded, size: ImageSize): Promise<Blob> {
  // An offscreen canvas where the engine draws 2D on one; a page canvas otherwise.
  let canvas: OffscreenCanvas | HTMLCanvasElement | null = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(size.width, size.height) : null;
  let context = canvas?.getContext('2d') as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null | undefined;
  if (!canvas || !context) {
    canvas = Object.assign(document.createElement('canvas'), size);
    context = canvas.getContext('2d');
  }
  if (!context) throw new Error('no 2d context');
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, size.width, size.height);
  context.imageSmoothingQuality = 'high';
  context.drawImage(decoded.source, 0, 0, size.width, size.height);
  const blob =
    canvas instanceof HTMLCanvasElement
      ? await new Promise<Blob | null>((done) => canvas.toBlob(done, 'image/jpeg', IMAGE_JPEG_QUALITY))
      : await canvas.convertToBlob({ type: 'image/jpeg', quality: IMAGE_JPEG_QUALITY });
  if (!blob || blob.size === 0 || blob.type !== 'image/jpeg') throw new Error('jpeg encoding gave nothing');
  return blob;
}

function logPrepared(original: File, final: File, originalSize: ImageSize, finalSize: ImageSize, resized: boolean): void {
  console.info(`${LOG_TAG} prepared image upload`, {
    originalName: original.name,
    finalName: final.name,
    originalBytes: original.size,
    finalBytes: final.size,
    originalType: original.type,
    finalType: final.type,
    originalWidth: originalSize.width,
    originalHeight: originalSize.height,
    originalPixels: originalSize.width * originalSize.height,
    finalWidth: finalSize.width,
    finalHeight: finalSize.height,
    finalPixels: finalSize.width * finalSize.height,
    resized,
  });
}

function scaledJpeg(original: File, blob: Blob, originalSize: ImageSize, size: ImageSize): PreparedImage {
  const prepared = new File([blob], jpegNameFor(original.name), { type: 'image/jpeg', lastModified: original.lastModified });
  logPrepared(original, prepared, originalSize, size, true);
  return { file: prepared, resized: true, originalWidth: originalSize.width, originalHeight: originalSize.height, ...size };
}

/** A picture whose header calls for scaling, scaled by the desktop shell when it offers to; else null. */
async function scaledByShell(file: File, stated: ImageSize | null): Promise<PreparedImage | null> {
  const scale = stated ? imageUploadScale(stated.width, stated.height) : 1;
  if (!stated || scale >= 1) return null;
  try {
    const scaled = await scaleInShell(file, scaledImageSize(stated.width, stated.height, scale), IMAGE_JPEG_QUALITY);
    return scaled && scaledJpeg(file, scaled.blob, scaled.original, scaled.size);
  } catch (error) {
    if (error instanceof ShellScalingRefused) refuseUndecodable(file, error);
    console.warn(`${LOG_TAG} the shell's scaled picture could not be read`, error);
    return null;
  }
}

/** The file to upload: the original when it is within the limits, else a scaled JPEG copy. */
export async function prepareImageForUpload(file: File): Promise<PreparedImage> {
  const byShell = await scaledByShell(file, await checkedHeaderSize(file));
  if (byShell) return byShell;
  const decoded = await decode(file);
  try {
    const original = { width: decoded.width, height: decoded.height };
    const scale = imageUploadScale(original.width, original.height);
    if (scale >= 1) {
      logPrepared(file, file, original, original, false);
      return { file, resized: false, originalWidth: original.width, originalHeight: original.height, ...original };
    }
    const size = scaledImageSize(original.width, original.height, scale);
    let blob: Blob;
    try {
      blob = await encodeJpeg(decoded, size);
    } catch (error) {
      console.warn(`${LOG_TAG} image compression failed`, error);
      throw new Error(IMAGE_PREPARE_FAILED, { cause: error });
    }
    return scaledJpeg(file, blob, original, size);
  } finally {
    decoded.release();
  }
}

/** The measuring half alone (broadcasts keep their file as chosen): logs the same record, changes nothing. */
export async function measureImageForUpload(file: File): Promise<ImageSize> {
  await checkedHeaderSize(file);
  const decoded = await decode(file);
  const size = { width: decoded.width, height: decoded.height };
  decoded.release();
  logPrepared(file, file, size, size, false);
  return size;
}
