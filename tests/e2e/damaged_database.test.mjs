// A broken local database never locks the agent out, in the real shell: an account database with a damaged
// header, damaged pages or cut short is moved aside under a name with the time, made afresh by a synchronisation,
// keeps the unsent message it still held, and the user is told once; a damaged default database is replaced at
// start; a full disk at start (a small tmpfs over the data folder) shows what is wrong and recovers on retry once
// space is back. One program per data folder: a start on another session bus, or beside a stopped program, ends
// at once with one line saying why.
import { after, afterEach, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readdirSync, rmSync, truncateSync, statSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { control, startDevBackend, startRememberingBackend } from './lib/dev_backend.mjs';
import { pageCall, startSignedInOn } from './lib/signed_in.mjs';
import { makeHome, removeHome, shellBinary, startBus, startShell, waitFor } from './lib/shell.mjs';

const FAILED_TEXT = '資料庫壞掉前沒送出的話';
const dataDirOf = (home) => join(home.env.XDG_DATA_HOME, 'com.kova.desktop');
const sqlJson = (file, statement) => {
  const out = execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-json', file, statement]).toString().trim();
  return out ? JSON.parse(out) : [];
};
const asideOf = (dir, name) => readdirSync(dir).filter((f) => new RegExp(`^${name.replace('.', '\\.')}\\.damaged-\\d{8}-\\d{6}$`).test(f));

/** Overwrites `length` bytes at `offset` of the file with a fixed pattern. */
function scribble(file, offset, length) {
  const fd = openSync(file, 'r+');
  writeSync(fd, Buffer.alloc(length, 0xa5), 0, length, offset);
  closeSync(fd);
}

/** Runs the program without automation on the given environment; answers its exit code and output. */
function runPlain(env, limitMs = 20000) {
  return new Promise((resolve) => {
    const child = spawn(shellBinary, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (c) => (output += c));
    child.stderr.on('data', (c) => (output += c));
    const timer = setTimeout(() => child.kill('SIGKILL'), limitMs);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, output });
    });
  });
}

describe('a damaged account database', () => {
  const stateDir = mkdtempSync(join(tmpdir(), 'kova-dev-backend-'));
  const stateFile = join(stateDir, 'state.json');
  const home = makeHome();
  const dir = dataDirOf(home);
  const db = join(dir, 'kova-acc-demo-1.db');
  let backend;
  let shell;
  const page = (body, args = []) => pageCall(shell)(body, args);
  const shows = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  const toastTexts = () => page('return [...document.querySelectorAll("[data-sonner-toast]")].map((t) => t.textContent);');

  async function startSignedIn(first) {
    shell = await startSignedInOn(home, { first });
  }

  before(async () => {
    backend = await startRememberingBackend(stateFile);
    await startSignedIn(true);
    // One message the backend never got: typed while it was down, kept as failed.
    const row = '[data-testid="room-list-row"][data-room-id="room-person-1"]';
    await waitFor(() => shows(row), 'the room in the list', 60000);
    await shell.session.click(`${row} [data-testid="room-list-row-title"]`);
    const input = '[data-testid="chat-window-room-person-1"] [data-testid="composer-input"]';
    await waitFor(() => shows(input), 'the composer');
    await backend.stop();
    await shell.session.sendKeys(input, `${FAILED_TEXT}\uE007`);
    await waitFor(() => sqlJson(db, `SELECT status FROM messages WHERE content LIKE '%${FAILED_TEXT}%'`)[0]?.status === 'failed', 'the failed message stored');
    backend = await startDevBackend({ stateFile });
    await shell.stop({ keepHome: true });
  });
  // A program left running by a failed case would hold the data folder for the next one.
  afterEach(async () => {
    await shell?.stop({ keepHome: true });
    shell = null;
  });
  after(async () => {
    await backend?.stop();
    await removeHome(home.root);
    rmSync(stateDir, { recursive: true, force: true });
  });

  const damages = [
    ['a damaged header', () => scribble(db, 0, 100)],
    ['damaged pages', () => {
      // The pages of the room list are overwritten; the messages' pages stay readable.
      const [{ rootpage }] = sqlJson(db, "SELECT rootpage FROM sqlite_master WHERE name = 'chat_rooms'");
      const [{ page_size: size }] = sqlJson(db, 'PRAGMA page_size');
      scribble(db, (rootpage - 1) * size, size);
    }],
    ['a file cut short', () => truncateSync(db, Math.floor(statSync(db).size / 2))],
  ];

  for (const [name, damage] of damages) {
    it(`${name}: moved aside, made afresh by a synchronisation, the unsent message kept, the user told once`, async () => {
      const before = asideOf(dir, 'kova-acc-demo-1.db').length;
      // The log folded into the file first, as a program that closed its database leaves it: damage to the file
      // is then damage to the data (a page still in the log would hide it).
      execFileSync('sqlite3', [db, 'PRAGMA wal_checkpoint(TRUNCATE);']);
      damage();
      await startSignedIn(false);
      assert.equal(await shows('[data-testid="init-failure-log-snapshot"]'), false);
      await waitFor(async () => (await toastTexts()).some((t) => t.includes('本機資料庫檔案已損壞')), 'the user told');
      assert.equal(asideOf(dir, 'kova-acc-demo-1.db').length, before + 1, 'the damaged file kept beside');
      await waitFor(() => sqlJson(db, 'SELECT count(*) AS n FROM chat_rooms')[0].n > 0, 'the rooms synchronised again', 60000);
      const customers = sqlJson(db, "SELECT count(*) AS n FROM messages WHERE room_id = 'room-svc-1'")[0].n;
      assert.ok(customers > 0 || (await page('return (await window.__kovaAutomation.chatRepository()).listRoomMessages("room-svc-1", { pageSize: 50 }).then((m) => m.length);')) > 0,
        'the customers\' messages come back from the backend');
      if (name !== 'a file cut short') {
        assert.deepEqual(sqlJson(db, `SELECT status FROM messages WHERE content LIKE '%${FAILED_TEXT}%'`).map((r) => r.status), ['failed'],
          'the unsent message carried over');
      }
      const log = execFileSync('cat', [join(dir, 'logs', 'app.log')]).toString();
      assert.match(log, /\[db-recovery\] phase=replaced/);
      await shell.stop({ keepHome: true });
      // Told once: the next start says nothing.
      await startSignedIn(false);
      await new Promise((r) => setTimeout(r, 1000));
      assert.equal((await toastTexts()).some((t) => t.includes('本機資料庫檔案已損壞')), false);
    });
  }
});

describe('the default database and the disk at start', () => {
  it('a damaged default database is moved aside and made again, twice in a row', async () => {
    const home = makeHome();
    const dir = dataDirOf(home);
    let shell;
    try {
      for (let round = 0; round < 2; round++) {
        shell = await startShell({ home });
        await shell.useWindow('main');
        await waitFor(async () => (await shell.evaluate('return document.querySelector(\'[data-testid="login-page"]\') !== null;')).value, 'the login page');
        await shell.stop({ keepHome: true });
        execFileSync('sqlite3', [join(dir, 'kova.db'), 'PRAGMA wal_checkpoint(TRUNCATE);']);
        scribble(join(dir, 'kova.db'), 0, 4096);
        shell = await startShell({ home });
        await shell.useWindow('main');
        await waitFor(async () => (await shell.evaluate('return document.querySelector(\'[data-testid="login-page"]\') !== null;')).value, 'the login page on the replaced database');
        assert.ok(shell.isRunning());
        await shell.stop({ keepHome: true });
        assert.equal(asideOf(dir, 'kova.db').length, round + 1);
        assert.equal(sqlJson(join(dir, 'kova.db'), 'PRAGMA quick_check')[0].quick_check, 'ok');
        // The names carry the time to the second: the next round's must differ.
        await new Promise((r) => setTimeout(r, 1100));
      }
    } finally {
      await shell?.stop({ keepHome: true });
      await removeHome(home.root);
    }
  });

  it('a full disk at start shows what is wrong, and the retry works once space is back', async (t) => {
    const home = makeHome();
    const dir = dataDirOf(home);
    execFileSync('mkdir', ['-p', dir]);
    try {
      execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=2m,mode=0700', 'tmpfs', dir]);
    } catch {
      t.skip('this machine does not allow mounting a tmpfs');
      await removeHome(home.root);
      return;
    }
    let shell;
    try {
      const filler = join(dir, 'filler');
      try { execFileSync('dd', ['if=/dev/zero', `of=${filler}`, 'bs=64k'], { stdio: 'ignore' }); } catch { /* full: as meant */ }
      shell = await startShell({ home });
      await shell.useWindow('main');
      const text = async () => (await shell.evaluate('return document.body.innerText;')).value;
      await waitFor(async () => (await text()).includes('磁盘空间已满'), 'the full disk named on screen');
      assert.ok(shell.isRunning());
      rmSync(filler);
      await shell.session.execute('[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "重試").click();');
      await waitFor(async () => (await shell.evaluate('return document.querySelector(\'[data-testid="login-page"]\') !== null;')).value, 'the login page after the retry', 60000);
    } finally {
      await shell?.stop({ keepHome: true });
      execFileSync('umount', ['-l', dir]);
      await removeHome(home.root);
    }
  });
});

describe('one program per data folder', () => {
  let shell;
  before(async () => {
    shell = await startShell();
    await shell.useWindow('main');
  });
  after(() => shell?.stop());

  it('a start on another session bus ends at once with one line, and the first program runs on', async () => {
    const { bus, address } = await startBus(shell.env);
    try {
      const second = await runPlain({ ...shell.env, DBUS_SESSION_BUS_ADDRESS: address });
      assert.equal(second.code, 1, second.output);
      const lines = second.output.trim().split('\n').filter((l) => l.includes('already running'));
      assert.deepEqual(lines.length, 1, second.output);
      assert.match(lines[0], new RegExp(`\\(process ${shell.pid}\\) with this data folder in another desktop session`));
      assert.ok(shell.isRunning());
    } finally {
      bus.kill('SIGTERM');
    }
  });

  it('a start beside a stopped program says in one line that it is running but not answering', async () => {
    process.kill(shell.pid, 'SIGSTOP');
    try {
      const second = await runPlain(shell.env);
      assert.equal(second.code, 1, second.output);
      assert.doesNotMatch(second.output, /Failed to register/);
      assert.match(second.output, new RegExp(`already running \\(process ${shell.pid}\\) but not answering`));
    } finally {
      process.kill(shell.pid, 'SIGCONT');
    }
    // Once it runs again, a start on its bus is handed to it as before.
    const again = await runPlain(shell.env);
    assert.equal(again.code, 0, again.output);
  });
});
