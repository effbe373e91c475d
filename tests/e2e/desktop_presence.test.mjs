// The program as the desktop sees it, started as a user starts it (no automation): its desktop entry and
// icons installed under the data home, the icon on its window, the keys of the missing application menu, and
// the log of the previous run kept beside the fresh one.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchPlain, shellBinary, waitFor } from './lib/shell.mjs';
import { findWindow } from './lib/x11.mjs';

const ENTRY_ID = 'com.kova.desktop';
const key = (windowId, keys) =>
  execFileSync('xdotool', ['windowactivate', '--sync', windowId, 'key', '--clearmodifiers', keys], { stdio: 'ignore' });

describe('the program on the desktop', () => {
  let run;
  let logs;
  const earlierRun = `${'[2026-01-01][00:00:00][app_lib][INFO] the run before\n'.repeat(1000)}`; // about 50 KB
  before(async () => {
    run = await launchPlain({
      prepare(env) {
        logs = join(env.XDG_DATA_HOME, 'com.kova.desktop', 'logs');
        mkdirSync(logs, { recursive: true, mode: 0o700 });
        writeFileSync(join(logs, 'app.log'), earlierRun);
        return () => {};
      },
    });
    await waitFor(() => findWindow(run.child.pid, 'KovaDesktop')?.viewable, 'the main window');
  });
  after(() => run?.stop());

  it('keeps an oversized log of the previous run as app.log.1 and starts a fresh one', async () => {
    assert.ok(earlierRun.length > 40_000);
    await waitFor(() => existsSync(join(logs, 'app.log')) && readFileSync(join(logs, 'app.log'), 'utf8').includes('应用启动'), 'the fresh log');
    assert.equal(readFileSync(join(logs, 'app.log.1'), 'utf8'), earlierRun);
    assert.ok(!readFileSync(join(logs, 'app.log'), 'utf8').includes('the run before'));
  });

  it('installs a valid desktop entry naming the program and its hicolor icons', async () => {
    const data = run.home.env.XDG_DATA_HOME;
    const entry = join(data, 'applications', `${ENTRY_ID}.desktop`);
    await waitFor(() => existsSync(entry), 'the desktop entry');
    execFileSync('desktop-file-validate', [entry]); // throws with its complaints
    const text = readFileSync(entry, 'utf8');
    assert.match(text, /^Icon=com\.kova\.desktop$/m);
    const exec = text.match(/^Exec="(.*)"$/m)?.[1];
    assert.equal(exec, execFileSync('readlink', ['-f', `/proc/${run.child.pid}/exe`]).toString().trim());
    for (const size of [16, 32, 48, 128, 256, 512]) {
      const png = readFileSync(join(data, 'icons', 'hicolor', `${size}x${size}`, 'apps', `${ENTRY_ID}.png`));
      assert.equal(png.readUInt32BE(16), size, `${size}px icon width`);
    }
  });

  it('sets the product icon on the main window', () => {
    const { id } = findWindow(run.child.pid, 'KovaDesktop');
    const icon = execFileSync('xprop', ['-id', id, '_NET_WM_ICON']).toString();
    assert.match(icon, /_NET_WM_ICON\(CARDINAL\) = /);
    // Each image starts with its width and height; the list carries several sizes.
    assert.match(icon, /Icon \(48 x 48\)|48, 48,/);
  });

  it('hides the main window on Ctrl+W and quits with exit code 0 on Ctrl+Q', async () => {
    const { id } = findWindow(run.child.pid, 'KovaDesktop');
    key(id, 'ctrl+w');
    await waitFor(() => !findWindow(run.child.pid, 'KovaDesktop')?.viewable, 'the main window hidden');
    assert.equal(run.child.exitCode, null, 'closing the window does not end the program');
    execFileSync(shellBinary, [], { env: run.env, stdio: 'ignore' }); // a second launch shows it again
    await waitFor(() => findWindow(run.child.pid, 'KovaDesktop')?.viewable, 'the main window shown');
    key(id, 'ctrl+q');
    assert.deepEqual(await run.exited, { code: 0, signal: null });
  });
});
