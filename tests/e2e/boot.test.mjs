// The workspace page boots in the real shell, and its console reaches the log file.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startShell, waitFor } from './lib/shell.mjs';

describe('workspace boot in the shell', () => {
  let shell;
  let logFile;
  before(async () => {
    shell = await startShell();
    await shell.useWindow('main');
    logFile = join(shell.home.env.XDG_DATA_HOME, 'com.kova.desktop', 'logs', 'app.log');
  });
  after(() => shell?.stop());

  const pageHas = (selector) => shell.evaluate('return document.querySelector(args[0]) !== null;', [selector]);
  const logHas = (text) => existsSync(logFile) && readFileSync(logFile, 'utf8').includes(text);

  it('boots to the router behind its spinner', async () => {
    await waitFor(async () => (await pageHas('[data-testid="app-router"]')).value, 'the router');
    assert.deepEqual(await pageHas('[role="status"]'), { value: false });
    // The boot marks the spinner on screen and then the router mounted.
    const order = await shell.evaluate(
      'return performance.getEntriesByType("mark").map((m) => m.name).filter((n) => n.startsWith("kova:"));',
    );
    assert.deepEqual(order, { value: ['kova:spinner-shown', 'kova:router-mounted'] });
    assert.deepEqual(await shell.evaluate('return document.title;'), { value: 'KovaClient个人版' });
  });

  it('writes a console.error line of the page into the log file, redacted', async () => {
    const line = `e2e console line ${process.pid}`;
    await shell.evaluate('console.error(args[0], { satoken: "e2e-secret-value", room: 7 });', [line]);
    await waitFor(() => logHas(line), 'the console line in the log');
    const written = readFileSync(logFile, 'utf8').split('\n').find((l) => l.includes(line));
    assert.match(written, /^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[app_lib::logging\]\[ERROR\] \[\d+\] /);
    assert.ok(written.endsWith(`${line} {"satoken":"[REDACTED]","room":7}`), written);
    assert.ok(!readFileSync(logFile, 'utf8').includes('e2e-secret-value'));
  });

  it('writes an uncaught page error into the log file', async () => {
    const text = `e2e uncaught ${process.pid}`;
    await shell.evaluate('setTimeout(() => { throw new Error(args[0]); }, 0);', [text]);
    await waitFor(() => logHas(text), 'the uncaught error in the log');
  });
});
