// Starts the real shell under WebKitWebDriver with a private home, XDG folders and D-Bus
// session bus, and gives tests a handle on it: the page bridge, its output and its windows.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { WebDriverSession } from './webdriver.mjs';

const repo = resolve(import.meta.dirname, '../../..');
export const shellBinary = process.env.KOVA_SHELL ?? join(repo, 'build/kova-desktop');

// Waits until `check` returns a truthy value (polling); fails after `limitMs` with `what`.
export async function waitFor(check, what, limitMs = 30000, everyMs = 100) {
  const end = Date.now() + limitMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, everyMs));
  }
}

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

// A private folder tree standing in for the user's home and XDG folders.
// Processes started with this home in their environment that are still running.
function processesUsing(root) {
  const mark = `XDG_DATA_HOME=${root}/`;
  return readdirSync('/proc').filter((entry) => {
    if (!/^\d+$/.test(entry)) return false;
    try {
      return readFileSync(`/proc/${entry}/environ`, 'latin1').split('\0').some((v) => v.startsWith(mark));
    } catch {
      return false; // ended while we looked, or not ours to read
    }
  });
}

// The web processes outlive the program for a moment and write their caches meanwhile: the home
// goes once nothing started with it runs any more.
export async function removeHome(root) {
  await waitFor(() => processesUsing(root).length === 0, 'the processes using the home to end', 15000).catch(() => {});
  rmSync(root, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
}

export function makeHome() {
  const root = mkdtempSync(join(tmpdir(), 'kova-e2e-'));
  const env = {
    HOME: join(root, 'home'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_CACHE_HOME: join(root, 'cache'),
    XDG_STATE_HOME: join(root, 'state'),
    XDG_RUNTIME_DIR: join(root, 'runtime'),
  };
  for (const dir of Object.values(env)) mkdirSync(dir, { recursive: true, mode: 0o700 });
  return { root, env };
}

export function startBus(env) {
  return new Promise((resolveBus, reject) => {
    const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
      env,
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let text = '';
    bus.on('error', reject);
    bus.stdout.on('data', (chunk) => {
      text += chunk;
      const line = text.split('\n')[0];
      if (!text.includes('\n')) return;
      // Services the bus starts inherit this pipe and may outlive the bus: stop reading it, or
      // the test process would wait on them forever.
      bus.stdout.destroy();
      resolveBus({ bus, address: line.trim() });
    });
  });
}

export class Shell {
  output = '';
  startedAt = 0; // Date.now() just before the program was asked to start

  // Runs `script` (a function body using `arguments`) in the page of the current window and
  // returns what its promise resolves to; a rejection comes back as { rejected: text }.
  evaluate(script, args = []) {
    const wrapped = `const done = arguments[arguments.length - 1];
      Promise.resolve((async (...args) => { ${script} })(...Array.from(arguments).slice(0, -1)))
        .then((value) => done({ value }), (error) => done({ rejected: String(error) }));`;
    return this.session.executeAsync(wrapped, args);
  }

  // A command call through the injected bridge of the current page.
  invoke(command, args = {}) {
    return this.evaluate('return window.__KOVA_INTERNALS__.invoke(args[0], args[1]);', [command, args]);
  }

  // Selects the page of the window with this label (main or widget).
  async useWindow(label) {
    for (const handle of await this.session.windowHandles()) {
      await this.session.switchToWindow(handle);
      const found = await this.session.execute('return window.__KOVA_INTERNALS__ ? window.__KOVA_INTERNALS__.label : null;');
      if (found === label) return handle;
    }
    throw new Error(`no page of window ${label}`);
  }

  waitForOutput(pattern, what = String(pattern)) {
    return waitFor(() => pattern.test(this.output), what);
  }

  // Starts the program again in the same session; resolves with its exit code.
  launchAgain() {
    return new Promise((resolveExit) => {
      const second = spawn(shellBinary, [], { env: this.env, stdio: 'ignore' });
      second.on('exit', (code) => resolveExit(code));
    });
  }

  isRunning() {
    try {
      process.kill(this.pid, 0);
      return true;
    } catch {
      return false;
    }
  }

  // Ends the program; `keepHome` leaves its folders for a later start with the same home.
  async stop({ keepHome = false } = {}) {
    if (this.session) await this.session.close();
    if (this.pid && this.isRunning()) process.kill(this.pid, 'SIGTERM');
    if (this.pid) await waitFor(() => !this.isRunning(), 'the program to end').catch(() => {});
    for (const child of [this.driver, this.bus]) if (child && child.exitCode === null) child.kill('SIGTERM');
    this.driver?.stdout.destroy();
    this.driver?.stderr.destroy();
    if (!keepHome) await removeHome(this.home.root);
  }
}

// A Secret Service on the bus: gnome-keyring with its login keyring under the private home,
// created or unlocked with a throwaway password (the same one again after a restart).
export function startKeyring(env) {
  execFileSync('gnome-keyring-daemon', ['--unlock', '--components=secrets'], {
    env,
    input: 'throwaway-password',
    stdio: ['pipe', 'ignore', 'ignore'],
  });
}

// Starts the shell (or another program that accepts --automation, given as `binary`). `env`
// adds or replaces environment variables of the program; `home` reuses the folders of an earlier
// start; `keyring` puts a Secret Service on the program's bus.
export async function startShell({ env = {}, binary = shellBinary, home = makeHome(), keyring = false } = {}) {
  const shell = new Shell();
  shell.home = home;
  const base = { ...process.env, ...shell.home.env, ...env };
  const { bus, address } = await startBus(base);
  shell.bus = bus;
  shell.env = { ...base, DBUS_SESSION_BUS_ADDRESS: address };
  if (keyring) startKeyring(shell.env);
  const port = await freePort();
  shell.driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: shell.env, stdio: ['ignore', 'pipe', 'pipe'] });
  shell.driver.stdout.on('data', (chunk) => (shell.output += chunk));
  shell.driver.stderr.on('data', (chunk) => (shell.output += chunk));
  const url = `http://127.0.0.1:${port}`;
  await waitFor(() => fetch(`${url}/status`).then((r) => r.ok, () => false), 'WebKitWebDriver');
  shell.startedAt = Date.now();
  shell.session = await WebDriverSession.create(url, {
    'webkitgtk:browserOptions': { binary, args: ['--automation'] },
  });
  await shell.session.setTimeouts({ script: 20000 });
  shell.pid = Number(execFileSync('pgrep', ['-P', String(shell.driver.pid), '-n']).toString().trim());
  await waitFor(() => shell.session.execute('return document.readyState === "complete";'), 'the main page');
  return shell;
}

// Starts the program directly (no automation) with a private home and session bus. `unset`
// names variables to leave out; `prepare(env)` starts peers on that bus before the program and
// answers how to stop them. Resolves to { child, bus, home, env, output(), exited, stop() }.
export async function launchPlain({ env = {}, unset = [], prepare } = {}) {
  const home = makeHome();
  const base = { ...process.env, ...home.env, ...env };
  for (const name of unset) delete base[name];
  const { bus, address } = await startBus(base);
  const programEnv = { ...base, DBUS_SESSION_BUS_ADDRESS: address };
  const release = prepare ? await prepare(programEnv) : () => {};
  const child = spawn(shellBinary, [], { env: programEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  let text = '';
  child.stdout.on('data', (chunk) => (text += chunk));
  child.stderr.on('data', (chunk) => (text += chunk));
  const exited = new Promise((resolveExit) => child.on('exit', (code, signal) => resolveExit({ code, signal })));
  const stop = async () => {
    if (child.exitCode === null) child.kill('SIGKILL');
    await exited;
    // Helpers the program started may still hold its output pipes.
    child.stdout.destroy();
    child.stderr.destroy();
    release();
    bus.kill('SIGTERM');
    await removeHome(home.root);
  };
  return { child, bus, home, env: programEnv, output: () => text, exited, stop };
}

/** Clicks as a person does who waits for a passing toast or a closing layer to leave the spot. */
export const clickWhenUncovered = (shell, selector) =>
  waitFor(() => shell.session.click(selector).then(() => true, () => false), `${selector} clicked`);

/** Replaces a field's text by typing, as a person does: select all, delete, type. */
export async function typeInto(shell, selector, text) {
  await shell.session.click(selector);
  await shell.session.sendKeys(selector, `\uE009a\uE009\uE017${text}`);
}
