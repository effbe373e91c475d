// How the process starts and ends outside of any test harness of the pages.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchPlain, waitFor } from './lib/shell.mjs';
import { findWindow } from './lib/x11.mjs';

describe('process', () => {
  for (const signal of ['SIGTERM', 'SIGINT']) {
    it(`ends with exit code 0 on ${signal}`, async () => {
      const run = await launchPlain();
      try {
        await waitFor(() => findWindow(run.child.pid, 'KovaDesktop')?.viewable, 'the main window');
        run.child.kill(signal);
        assert.deepEqual(await run.exited, { code: 0, signal: null });
      } finally {
        await run.stop();
      }
    });
  }

  it('stops start-up with exit code 101 when there is no log folder', async () => {
    const run = await launchPlain({ unset: ['HOME', 'XDG_DATA_HOME'] });
    try {
      assert.deepEqual(await run.exited, { code: 101, signal: null });
      assert.match(run.output(), /无法获取日志目录/);
    } finally {
      await run.stop();
    }
  });

  it('starts and says what is wrong when the database cannot be opened', async () => {
    const { mkdirSync } = await import('node:fs');
    // A folder where the database file belongs: the program runs on, and the page's start says why it cannot.
    const prepare = (env) => {
      mkdirSync(`${env.XDG_DATA_HOME}/com.kova.desktop/kova.db`, { recursive: true });
      return () => {};
    };
    const run = await launchPlain({ prepare });
    try {
      await waitFor(() => findWindow(run.child.pid, 'KovaDesktop')?.viewable, 'the main window');
      const log = join(run.home.env.XDG_DATA_HOME, 'com.kova.desktop', 'logs', 'app.log');
      await waitFor(() => existsSync(log) && readFileSync(log, 'utf8').includes('创建数据库连接池失败'), 'the failure in the log');
      assert.equal(run.child.exitCode, null, 'the program keeps running');
    } finally {
      await run.stop();
    }
  });

  it('keeps its data and log folders private', async () => {
    const run = await launchPlain();
    try {
      await waitFor(() => findWindow(run.child.pid, 'KovaDesktop')?.viewable, 'the main window');
      const { statSync } = await import('node:fs');
      const data = `${run.home.env.XDG_DATA_HOME}/com.kova.desktop`;
      await waitFor(() => {
        try {
          return statSync(`${data}/logs`).isDirectory();
        } catch {
          return false;
        }
      }, 'the log folder');
      assert.equal(statSync(data).mode & 0o777, 0o700);
      assert.equal(statSync(`${data}/logs`).mode & 0o777, 0o700);
    } finally {
      await run.stop();
    }
  });
});
