// A 20 MB picture from the disk to the development backend in the real shell: picked in the desktop's file
// dialog (driven as a user does), read by the page from the one-time address the shell lends it, prepared
// (scaled and re-encoded by the shell, through the second address lent with the pick) and uploaded with
// progress. The shell's split of its scaling and the page's own way, step by step, are printed too. Prints the time of each step after the pick and the
// page's memory (USS, PSS, RSS of the program and every process below it) before and after, and beside them
// references taken in the same run: `cat` of the file, the page fetching the same bytes over http from the
// development backend, and ImageMagick scaling the picture to the prepared size. Asserts nothing.
// Run: tests/e2e/run.sh bench/upload_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON, with
// KOVA_DEV_BACKEND_PORT as for the build)
import { after, before, it } from 'node:test';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { BACKEND, control, startDevBackend } from '../tests/e2e/lib/dev_backend.mjs';
import { chooseInFileDialog, windowsOf, withoutRecentFiles } from '../tests/e2e/lib/file_dialog.mjs';
import { signInByPhone } from '../tests/e2e/lib/signed_in.mjs';
import { makeHome, startShell, waitFor } from '../tests/e2e/lib/shell.mjs';
import { encodePng } from '../tests/fake-backend/lib/png.mjs';
import { processTree, treeTotals } from './lib/process_memory.mjs';

const WIDTH = 12000; // 48 megapixels: above the upload limit, so the picture is scaled and re-encoded
const HEIGHT = 4000;
const TARGET_BYTES = 20 * 1024 * 1024;
const RUNS = Number(process.env.KOVA_BENCH_RUNS ?? 3);
const SETTLE_MS = 3000;

/** An RGB PNG of about TARGET_BYTES: a gradient with enough rows of noise to weigh what a photo weighs. */
function heavyPng() {
  const rowBytes = 1 + WIDTH * 3;
  const noisyRows = Math.ceil(TARGET_BYTES / rowBytes);
  const every = Math.max(1, Math.ceil(HEIGHT / noisyRows));
  const raw = Buffer.alloc(rowBytes * HEIGHT);
  let seed = 7;
  for (let y = 0; y < HEIGHT; y++) {
    const row = y * rowBytes;
    for (let x = 0; x < WIDTH; x++) {
      const at = row + 1 + x * 3;
      if (y % every === 0) {
        seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
        raw[at] = seed >>> 24; raw[at + 1] = (seed >>> 16) & 0xff; raw[at + 2] = (seed >>> 8) & 0xff;
      } else {
        raw[at] = (x * 255) / WIDTH; raw[at + 1] = (y * 255) / HEIGHT; raw[at + 2] = 128;
      }
    }
  }
  return encodePng(WIDTH, HEIGHT, raw, { alpha: false, level: 1 });
}

let backend;
let shell;
let picture;
let home;
const settle = () => new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
const mib = (kib) => (kib / 1024).toFixed(1);
const memory = (label) => {
  const rows = processTree(shell.pid);
  const t = treeTotals(rows);
  console.log(`${label.padEnd(26)} USS ${mib(t.uss)} MiB  PSS ${mib(t.pss)} MiB  RSS ${mib(t.rss)} MiB  (${rows.length} processes)`);
  return t;
};

before(async () => {
  backend = await startDevBackend();
  home = withoutRecentFiles(makeHome());
  picture = join(home.root, 'photo.png');
  writeFileSync(picture, heavyPng());
  shell = await startShell({ home, keyring: true });
  await signInByPhone(shell);
  await shell.session.setTimeouts({ script: 600_000 });
});
after(async () => {
  await shell?.stop();
  await backend?.stop();
});

const timed = (work) => {
  const started = process.hrtime.bigint();
  work();
  return Number(process.hrtime.bigint() - started) / 1e6;
};
const middle = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** One pick of the picture in the dialog; the figures of its read, preparation and upload. */
async function pickAndUpload() {
  const windows = windowsOf(shell.pid).length;
  await chooseInFileDialog(
    shell.pid,
    () => shell.evaluate(`window.__upload = 'pending';
      window.__kovaAutomation.uploadPickedPicture().then((v) => (window.__upload = v), (e) => (window.__upload = { rejected: String(e) }));`),
    picture,
    async () => windowsOf(shell.pid).length <= windows,
  );
  const answer = await waitFor(async () => {
    const value = (await shell.evaluate('return window.__upload;')).value;
    return value === 'pending' ? null : value;
  }, 'the upload', 600_000);
  if (answer.rejected || answer.status === 'cancelled') throw new Error(JSON.stringify(answer));
  return answer;
}

/** The shell's own split of each scaling (its log): decode, scale, encode; medians of the runs. */
function printShellSteps() {
  const log = readFileSync(join(home.env.XDG_DATA_HOME, 'com.kova.desktop', 'logs', 'app.log'), 'utf8');
  const lines = log.split('\n').filter((line) => line.includes('[picture-scaling]') && line.includes('decode_ms='));
  if (lines.length === 0) return console.log('the shell scaled nothing: the page prepared every picture itself');
  const step = (name) => middle(lines.map((line) => Number(new RegExp(`${name}_ms=(\\d+)`).exec(line)[1])));
  console.log(`the shell's scaling, median of ${lines.length}: decode ${step('decode')} ms, scale ${step('scale')} ms, encode ${step('encode')} ms (side by side for a PNG), all ${step('total')} ms`);
}

/**
 * The page's own way, once, step by step on the same bytes fetched over http: decode (createImageBitmap),
 * draw scaled on white, encode the JPEG at 0.92; and decoding straight to the size (resizeWidth/Height).
 */
async function printPageSteps(url, { width, height }) {
  const answer = await shell.evaluate(`const blob = await (await fetch(args[0])).blob();
    const [width, height] = [args[1], args[2]];
    let started = performance.now();
    const bitmap = await createImageBitmap(blob);
    const decode = performance.now() - started;
    started = performance.now();
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d');
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
    context.imageSmoothingQuality = 'high';
    context.drawImage(bitmap, 0, 0, width, height);
    context.getImageData(0, 0, 1, 1);
    const draw = performance.now() - started;
    bitmap.close();
    started = performance.now();
    const jpeg = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.92 });
    const encode = performance.now() - started;
    started = performance.now();
    const sized = await createImageBitmap(blob, { resizeWidth: width, resizeHeight: height, resizeQuality: 'high' });
    const decodeToSize = performance.now() - started;
    sized.close();
    return { decode, draw, encode, decodeToSize, bytes: jpeg.size };`, [url, width, height]);
  if (answer.rejected) throw new Error(answer.rejected);
  const t = answer.value;
  console.log(`the page's own way, once: decode ${t.decode.toFixed(0)} ms, draw scaled ${t.draw.toFixed(0)} ms, encode ${t.encode.toFixed(0)} ms (JPEG of ${(t.bytes / 1048576).toFixed(1)} MiB); decoding straight to the size ${t.decodeToSize.toFixed(0)} ms`);
}

/** The same bytes read by `cat`, fetched by the page over http, and scaled by ImageMagick, each median of RUNS. */
async function printReferences(runs, first, median) {
  const cat = middle(Array.from({ length: RUNS }, () => timed(() => execFileSync('cat', [picture], { stdio: ['ignore', 'ignore', 'inherit'] }))));
  // The same bytes uploaded to the backend from here, as they are; it serves them at /files/<id>.
  const token = 'bench-upload-reference';
  await control('tokens', { token, accountId: 'acc-demo-1' });
  const form = new FormData();
  form.set('messageType', 'Image');
  form.set('file', new Blob([readFileSync(picture)], { type: 'image/png' }), 'photo.png');
  const stored = await (await fetch(`${BACKEND}/base/attachment/v2/message/upload`, { method: 'POST', headers: { satoken: token }, body: form })).json();
  if (!stored.data?.fileId) throw new Error(`the reference upload failed: ${JSON.stringify(stored)}`);
  const fetches = [];
  for (let i = 0; i < RUNS; i++) {
    const answer = await shell.evaluate(`const started = performance.now(); const bytes = await (await fetch(args[0])).arrayBuffer();
      return { ms: performance.now() - started, size: bytes.byteLength };`, [`${BACKEND}/files/${stored.data.fileId}`]);
    if (answer.rejected) throw new Error(answer.rejected);
    if (answer.value.size !== first.originalBytes) throw new Error(`the page fetched ${answer.value.size} bytes, not ${first.originalBytes}`);
    fetches.push(answer.value.ms);
  }
  const fetched = middle(fetches);
  await printPageSteps(`${BACKEND}/files/${stored.data.fileId}`, first);
  const scaled = join(home.root, 'scaled.jpg');
  const magick = middle(Array.from({ length: RUNS }, () => timed(() => execFileSync('convert', [picture, '-scale', `${first.width}x${first.height}!`, scaled]))));
  const read = Number(median('readMs'));
  const preparedAndUploaded = middle(runs.map((r) => r.prepareMs + r.uploadMs));
  console.log(`reference, same run: cat ${cat.toFixed(0)} ms; the page fetching the same bytes over http ${fetched.toFixed(0)} ms; ImageMagick -scale to ${first.width} × ${first.height} ${magick.toFixed(0)} ms`);
  console.log(`ratios: read / page fetch ${(read / fetched).toFixed(2)}x (target <= 1.2x), read / cat ${(read / cat).toFixed(1)}x; prepare + upload / ImageMagick ${(preparedAndUploaded / magick).toFixed(2)}x (target <= 1.5x)`);
}

it('prints a 20 MB picture\'s way from pick to uploaded', { timeout: 900_000 }, async () => {
  await settle();
  const idle = memory('signed in, idle');
  const runs = [];
  for (let i = 0; i < RUNS; i++) runs.push(await pickAndUpload());
  const first = runs[0];
  console.log(`picture: ${WIDTH} × ${HEIGHT}, ${(first.originalBytes / 1048576).toFixed(1)} MiB PNG → ${first.width} × ${first.height} JPEG of ${(first.uploadedBytes / 1048576).toFixed(1)} MiB (resized: ${first.resized})`);
  const median = (key) => runs.map((r) => r[key]).sort((a, b) => a - b)[Math.floor(runs.length / 2)].toFixed(0);
  console.log(`median of ${RUNS}: read ${median('readMs')} ms, prepare ${median('prepareMs')} ms, upload ${median('uploadMs')} ms, total ${median('totalMs')} ms`);
  printShellSteps();
  const busy = memory('right after the uploads');
  await printReferences(runs, first, median);
  await settle();
  const later = memory(`${SETTLE_MS / 1000} s later`);
  console.log(`against idle: PSS +${mib(busy.pss - idle.pss)} MiB right after, +${mib(later.pss - idle.pss)} MiB settled`);
});
