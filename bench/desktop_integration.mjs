// Latency of the desktop integration, p50/p95 over KOVA_BENCH_ROUNDS rounds (40 by default):
// a window command until the main window is mapped (X MapNotify seen by xev), and an unread
// total until the dock badge signal and the tray menu signal are on the session bus. Each
// round starts from the page (performance.timeOrigin + now) and ends at the observer's clock.
// Run through bench/desktop_integration.sh.
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { startShell, waitFor } from '../tests/e2e/lib/shell.mjs';
import { findWindow } from '../tests/e2e/lib/x11.mjs';
import { startWatcher } from '../tests/e2e/lib/tray_host.mjs';

const ROUNDS = Number(process.env.KOVA_BENCH_ROUNDS ?? 40);

// Lines of a child's output as they arrive, each with the time it arrived.
function follow(command, args, env) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'ignore'] });
  const lines = [];
  let rest = '';
  child.stdout.on('data', (chunk) => {
    const at = Date.now();
    rest += chunk;
    const parts = rest.split('\n');
    rest = parts.pop();
    for (const text of parts) lines.push({ text, at });
  });
  return { child, lines };
}

async function timedInvoke(shell, command, args) {
  const answer = await shell.evaluate(
    `const t = performance.timeOrigin + performance.now();
     await window.__KOVA_INTERNALS__.invoke(args[0], args[1]);
     return t;`,
    [command, args],
  );
  if (answer.rejected) throw new Error(`${command}: ${answer.rejected}`);
  return answer.value;
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

function report(label, values) {
  console.log(`${label.padEnd(44)} p50 ${percentile(values, 50).toFixed(1).padStart(7)} ms   p95 ${percentile(values, 95).toFixed(1).padStart(7)} ms   (${values.length} rounds)`);
}

const shell = await startShell();
let watcher;
const observers = [];
try {
  const main = await waitFor(() => findWindow(shell.pid, 'KovaDesktop'), 'the main window');
  await shell.useWindow('widget');

  // Command → window mapped.
  const xev = follow('stdbuf', ['-oL', 'xev', '-id', main.id, '-event', 'structure'], shell.env);
  observers.push(xev.child);
  // Unmeasured rounds until xev reports the window.
  await waitFor(async () => {
    await timedInvoke(shell, 'hide_to_widget', {});
    await timedInvoke(shell, 'show_main_window', {});
    return xev.lines.some((l) => l.text.startsWith('MapNotify'));
  }, 'xev watching the main window');
  const mapped = [];
  for (let round = 0; round < ROUNDS; round++) {
    await timedInvoke(shell, 'hide_to_widget', {});
    await waitFor(() => findWindow(shell.pid, 'KovaDesktop')?.viewable === false, 'the main window hidden');
    const from = xev.lines.length;
    const start = await timedInvoke(shell, 'show_main_window', {});
    const map = await waitFor(() => xev.lines.slice(from).find((l) => l.text.startsWith('MapNotify')), 'MapNotify');
    mapped.push(map.at - start);
  }

  // Unread total → badge and tray signals.
  watcher = await startWatcher(shell.env);
  await shell.waitForOutput(/backend=status_notifier_item/, 'the tray item');
  const signals = follow('/usr/bin/python3', [resolve(import.meta.dirname, 'unread_signals.py')], shell.env);
  observers.push(signals.child);
  await waitFor(() => signals.lines.some((l) => l.text === 'ready'), 'the signal listener');
  const badge = [];
  const tray = [];
  const seen = (kind, value) => () =>
    signals.lines.map((l) => (l.text.startsWith('{') ? JSON.parse(l.text) : null)).find((s) => s && s.kind === kind && s.value === value);
  for (let round = 1; round <= ROUNDS; round++) {
    const start = await timedInvoke(shell, 'update_unread_count', { unreadCount: round });
    badge.push((await waitFor(seen('badge', round), 'the badge signal')).at - start);
    tray.push((await waitFor(seen('tray', `未讀消息：${round}`), 'the tray signal')).at - start);
  }

  // Unread total pushed from the workspace page → the widget's badge painted (two animation
  // frames after its text changed, read in the widget page) and the launcher badge signal.
  await timedInvoke(shell, 'show_widget_window', {});
  await shell.evaluate(
    `window.__painted = [];
     const badge = document.getElementById('float-badge');
     new MutationObserver(() => {
       const text = badge.textContent;
       requestAnimationFrame(() => requestAnimationFrame(() =>
         window.__painted.push({ text, at: performance.timeOrigin + performance.now() })));
     }).observe(badge, { childList: true, characterData: true, subtree: true });
     return true;`,
  );
  const painted = [];
  const launcher = [];
  for (let round = 0; round < ROUNDS; round++) {
    const count = (round % 98) + 1;
    const from = signals.lines.length;
    await shell.useWindow('main');
    const start = await timedInvoke(shell, 'update_unread_count', { unreadCount: count });
    const signal = await waitFor(() => {
      const line = signals.lines.slice(from).find((l) => l.text.startsWith('{') && JSON.parse(l.text).kind === 'badge');
      return line && JSON.parse(line.text).value === count && JSON.parse(line.text);
    }, 'the launcher signal');
    launcher.push(signal.at - start);
    await shell.useWindow('widget');
    const mark = await waitFor(async () => {
      const marks = (await shell.evaluate('return window.__painted;')).value;
      return marks.find((m) => m.text === String(count) && m.at >= start);
    }, 'the widget badge painted');
    painted.push(mark.at - start);
    await shell.evaluate('window.__painted.length = 0; return true;');
  }

  report('show_main_window → main window mapped', mapped);
  report('update_unread_count → dock badge signal', badge);
  report('update_unread_count → tray menu signal', tray);
  report('unread push → widget badge painted', painted);
  report('unread push → launcher badge signal', launcher);
} finally {
  for (const child of observers) child.kill('SIGTERM');
  watcher?.child.kill('SIGTERM');
  await shell.stop();
}
