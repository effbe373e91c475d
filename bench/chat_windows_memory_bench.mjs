// Idle memory of the whole program signed in with four chat windows open, against the same program
// idle on the login page, measured in one run (USS, PSS and RSS of the program and every process
// below it). Prints figures; asserts nothing about them.
// Run: tests/e2e/run.sh bench/chat_windows_memory_bench.mjs   (KOVA_BENCH_RUNS=3 by default)
import { it } from 'node:test';
import { execFileSync } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';
import { control, startDevBackend } from '../tests/e2e/lib/dev_backend.mjs';
import { signInByPhone } from '../tests/e2e/lib/signed_in.mjs';
import { startShell, waitFor } from '../tests/e2e/lib/shell.mjs';
import { startWideDisplay } from '../tests/e2e/lib/wide_display.mjs';
import { findWindow } from '../tests/e2e/lib/x11.mjs';
import { processTree, treeTotals } from './lib/process_memory.mjs';

const RUNS = Number(process.env.KOVA_BENCH_RUNS ?? 3);
const IDLE_MS = 5000;
const ROOMS = ['room-svc-1', 'room-svc-2', 'room-svc-3', 'room-person-1'];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mib = (kib) => kib / 1024;

async function signedOut(display) {
  const shell = await startShell({ env: { DISPLAY: display } });
  try {
    await shell.useWindow('main');
    await waitFor(async () => (await shell.evaluate('return document.querySelector(\'[data-testid="login-qr"]\') !== null;')).value, 'the login page');
    await sleep(IDLE_MS);
    return treeTotals(processTree(shell.pid));
  } finally {
    await shell.stop();
  }
}

async function fourWindows(display) {
  await control('reset', {});
  const shell = await startShell({ keyring: true, env: { DISPLAY: display } });
  try {
    await signInByPhone(shell);
    const page = async (body, args = []) => (await shell.evaluate(body, args)).value;
    const has = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
    await waitFor(() => has('[data-testid="messages-view"]'), 'the messages page', 60000);
    execFileSync('xdotool', ['windowsize', '--sync', findWindow(shell.pid, 'KovaDesktop').id, '2700', '900']);
    await waitFor(async () => (await page('return window.innerWidth;')) >= 2600, 'the wide window');
    for (const roomId of ROOMS) {
      const row = `[data-testid="room-list-row"][data-room-id="${roomId}"] [data-testid="room-list-row-title"]`;
      await waitFor(() => has(row), `${roomId} in the room list`);
      await shell.session.click(row);
      await waitFor(() => has(`[data-testid="chat-window-${roomId}"]`), `the window of ${roomId}`);
    }
    await waitFor(async () => (await page('return document.querySelectorAll("[data-testid^=chat-window-][data-active]").length;')) === 4, 'four windows');
    await sleep(IDLE_MS);
    return treeTotals(processTree(shell.pid));
  } finally {
    await shell.stop();
  }
}

it('prints idle memory with four chat windows against the login page', async () => {
  const screen = await startWideDisplay({ width: 2800, height: 1200 });
  process.env.DISPLAY = screen.display;
  const backend = await startDevBackend();
  const out = [];
  const signedIn = [];
  try {
    for (let run = 0; run < RUNS; run++) {
      out.push(await signedOut(screen.display));
      signedIn.push(await fourWindows(screen.display));
    }
  } finally {
    await backend.stop();
    screen.stop();
  }
  console.log(`idle memory over ${RUNS} runs (medians, MiB, all processes)`);
  for (const key of ['uss', 'pss', 'rss']) {
    const a = mib(median(signedIn.map((t) => t[key])));
    const b = mib(median(out.map((t) => t[key])));
    const target = key === 'uss' ? ' (target <= 1.5)' : '';
    console.log(`${key.toUpperCase()}  four chat windows ${a.toFixed(1)}  login page ${b.toFixed(1)}  ratio ${(a / b).toFixed(2)}${target}`);
  }
});
