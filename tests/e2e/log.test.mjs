// A line from a page reaches the log file through log_frontend.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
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
    const file = join(shell.home.env.XDG_DATA_HOME, 'com.kova.desktop', 'logs', 'KovaDesktop.log');
    await waitFor(() => existsSync(file) && readFileSync(file, 'utf8').includes(line), 'the line in the log');
    const written = readFileSync(file, 'utf8').split('\n').find((l) => l.includes(line));
    assert.match(written, /^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[[^\]]+\]\[INFO\] /);
  });
});
