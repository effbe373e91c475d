// A line from a page reaches the one log file through log_frontend; window-state lines only mark changes.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startShell, waitFor } from './lib/shell.mjs';

describe('page log lines', () => {
  let shell;
  before(async () => {
    shell = await startShell();
    await shell.useWindow('main');
  });
  after(() => shell?.stop());

  it('writes a page line into the log file', async () => {
    const line = `e2e page line ${process.pid}`;
    const answer = await shell.invoke('log_frontend', { level: 'info', message: line });
    assert.deepEqual(answer, { value: null });
    const file = join(shell.home.env.XDG_DATA_HOME, 'com.kova.desktop', 'logs', 'app.log');
    await waitFor(() => existsSync(file) && readFileSync(file, 'utf8').includes(line), 'the line in the log');
    const written = readFileSync(file, 'utf8').split('\n').find((l) => l.includes(line));
    assert.match(written, /^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[[^\]]+\]\[INFO\] /);
  });

  it('writes one log file, and a window-state line only when the state changed', async () => {
    const logs = join(shell.home.env.XDG_DATA_HOME, 'com.kova.desktop', 'logs');
    // Shown, shown again, hidden, shown, shown again: the repeats change nothing.
    for (const command of ['show_main_window', 'show_main_window', 'toggle_main_window', 'toggle_main_window', 'show_main_window']) {
      assert.deepEqual(await shell.invoke(command), { value: null });
    }
    const marker = `e2e last line ${process.pid}`;
    await shell.invoke('log_frontend', { level: 'info', message: marker });
    const file = join(logs, 'app.log');
    await waitFor(() => readFileSync(file, 'utf8').includes(marker), 'the last line');
    assert.deepEqual(readdirSync(logs), ['app.log']);

    const states = readFileSync(file, 'utf8')
      .split('\n')
      .map((line) => line.match(/\[window-state\] phase=\S+ label=(\S+)(.*)$/))
      .filter(Boolean)
      .map(([, label, state]) => ({ label, state }));
    assert.ok(states.some((s) => s.state.includes('is_visible=false')), 'the hidden state is written');
    assert.ok(states.some((s) => s.state.includes('is_visible=true')), 'the shown state is written');
    const last = new Map();
    for (const { label, state } of states) {
      assert.notEqual(last.get(label), state, `a repeated state of ${label}`);
      last.set(label, state);
    }
  });
});
