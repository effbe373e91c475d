// A still picture of a video for the attachment tray and upload placeholders. Videos often open
// on black, so several moments are looked at and the first that shows something is taken.

export interface FrameStats {
  mean: number;
  deviation: number;
  darkShare: number;
  brightShare: number;
}

const MAX_WIDTH = 480;
const MAX_SAMPLES = 4096;
const JPEG_QUALITY = 0.82;

/** The moments to look at: the requested start, then growing shares of the duration. */
export function candidateTimes(duration: number | undefined, start = 0.1): number[] {
  if (!duration || !Number.isFinite(duration) || duration <= 0) return [0];
  const last = Math.max(0, duration - 0.05);
  const raw = [start, Math.min(1, duration * 0.25), Math.min(2.5, duration * 0.4), Math.min(5, duration * 0.6), Math.min(10, duration * 0.8)];
  const out: number[] = [];
  for (const time of raw) {
    const t = Math.round(Math.min(last, Math.max(0, time)) * 100) / 100;
    // Compared in hundredths, the unit the times are rounded to, so 0.18 − 0.1 counts as 0.08.
    if (out.every((earlier) => Math.round(Math.abs(earlier - t) * 100) > 8)) out.push(t);
  }
  return out;
}

/** Luminance figures of RGBA pixels, sampled at most about 4096 times. */
export function analyseFrame(pixels: ArrayLike<number>): FrameStats {
  const count = Math.floor(pixels.length / 4);
  if (count === 0) return { mean: 0, deviation: 0, darkShare: 1, brightShare: 0 };
  const step = Math.max(1, Math.ceil(count / MAX_SAMPLES));
  let n = 0;
  let sum = 0;
  let squares = 0;
  let dark = 0;
  let bright = 0;
  for (let p = 0; p < count; p += step) {
    const i = p * 4;
    const alpha = pixels[i + 3]! / 255;
    const y = (0.2126 * pixels[i]! + 0.7152 * pixels[i + 1]! + 0.0722 * pixels[i + 2]!) * alpha;
    n++;
    sum += y;
    squares += y * y;
    if (y < 24) dark++;
    if (y > 48) bright++;
  }
  const mean = sum / n;
  return { mean, deviation: Math.sqrt(Math.max(0, squares / n - mean * mean)), darkShare: dark / n, brightShare: bright / n };
}

export function isBlankFrame(s: FrameStats): boolean {
  return s.mean <= 18 && s.deviation <= 10 && s.darkShare >= 0.97 && s.brightShare <= 0.01;
}

export function frameScore(s: FrameStats): number {
  return s.mean + 2 * s.deviation + 120 * s.brightShare - 10 * s.darkShare;
}

function loadVideo(url: string): Promise<HTMLVideoElement> {
  return new Promise((resolve, reject) => {
    const video = document.createElement('video');
    video.muted = true;
    video.playsInline = true;
    video.preload = 'auto';
    video.onloadedmetadata = () => resolve(video);
    video.onerror = () => reject(new Error('video load failed'));
    video.src = url;
  });
}

function seek(video: HTMLVideoElement, time: number): Promise<void> {
  return new Promise((resolve, reject) => {
    const done = () => {
      video.removeEventListener('seeked', done);
      resolve();
    };
    video.addEventListener('seeked', done);
    video.onerror = () => reject(new Error('video seek failed'));
    video.currentTime = time;
  });
}

/**
 * Draws the current frame scaled to at most 480 px wide. A video from another origin without CORS
 * taints the canvas: reading it throws, and that frame counts as not drawn.
 */
function drawFrame(video: HTMLVideoElement): { canvas: HTMLCanvasElement; stats: FrameStats } | null {
  const width = video.videoWidth;
  const height = video.videoHeight;
  if (!width || !height) return null;
  const scale = Math.min(1, MAX_WIDTH / width);
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, Math.round(width * scale));
  canvas.height = Math.max(1, Math.round(height * scale));
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) return null;
  try {
    context.drawImage(video, 0, 0, canvas.width, canvas.height);
    return { canvas, stats: analyseFrame(context.getImageData(0, 0, canvas.width, canvas.height).data) };
  } catch {
    return null;
  }
}

function jpegOf(canvas: HTMLCanvasElement): string | null {
  try {
    return canvas.toDataURL('image/jpeg', JPEG_QUALITY);
  } catch {
    return null;
  }
}

function release(video: HTMLVideoElement): void {
  video.removeAttribute('src');
  video.load();
}

/** The first frame that is not blank (else the best one) as a JPEG data address; null when none could be drawn. */
export async function captureVideoStill(url: string, options: { start?: number; timeoutMs?: number } = {}): Promise<string | null> {
  let best: { canvas: HTMLCanvasElement; score: number } | null = null;
  let video: HTMLVideoElement | null = null;
  const work = (async () => {
    video = await loadVideo(url);
    for (const time of candidateTimes(video.duration, options.start ?? 0.1)) {
      await seek(video, time);
      const frame = drawFrame(video);
      if (!frame) continue;
      if (!isBlankFrame(frame.stats)) return jpegOf(frame.canvas);
      const score = frameScore(frame.stats);
      if (!best || score > best.score) best = { canvas: frame.canvas, score };
    }
    return null;
  })().catch(() => null);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<'timeout'>((resolve) => {
    timer = setTimeout(() => resolve('timeout'), options.timeoutMs ?? 1200);
  });
  const first = await Promise.race([work, timeout]);
  clearTimeout(timer);
  if (video) release(video);
  if (typeof first === 'string' && first !== 'timeout') return first;
  const kept = best as { canvas: HTMLCanvasElement } | null;
  return kept ? jpegOf(kept.canvas) : null;
}

/** The simpler still of an upload placeholder: the frame at 0.1 s (or the first), JPEG. */
export async function simpleVideoStill(url: string): Promise<string | null> {
  let video: HTMLVideoElement | null = null;
  try {
    video = await loadVideo(url);
    await seek(video, video.duration > 0.1 ? 0.1 : 0);
    const frame = drawFrame(video);
    return frame ? jpegOf(frame.canvas) : null;
  } catch {
    return null;
  } finally {
    if (video) release(video);
  }
}
