// Signing in as a user of the ordinary build does: the page's content-security policy is the one every build
// sends, and it lets the socket log in to the configured backend (and nothing else). A sign-in outlives a restart
// of both the development backend and the program when a Secret Service keeps the token; without one the user is
// told, and the next start opens the QR code instead of a remembered account that cannot sign in.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';

const ACCOUNT = 'acc-demo-1';
const loggedInSockets = async () => (await control('sockets')).filter((s) => s.login?.accountId === ACCOUNT);

function pageOf(shell) {
  const has = async (selector) => (await shell.evaluate('return document.querySelector(args[0]) !== null;', [selector])).value;
  return {
    has,
    text: async () => (await shell.evaluate('return document.body.innerText;')).value,
    async signInWithQr() {
      await waitFor(() => has('[data-testid="login-qr"]'), 'the QR code');
      await waitFor(async () => (await control('phone')).last.qr, 'the QR once token');
      await control('phone', { action: 'Agree' });
      await waitFor(() => has('[data-testid="workspace"]'), 'the workspace');
    },
  };
}

describe('signed in with the ordinary policy, across restarts, with a Secret Service', () => {
  const stateDir = mkdtempSync(join(tmpdir(), 'kova-dev-backend-'));
  const stateFile = join(stateDir, 'state.json');
  const home = makeHome();
  let backend;
  let shell;
  let page;
  let elsewhere;
  let elsewhereHits = 0;

  before(async () => {
    elsewhere = createServer((_req, res) => { elsewhereHits += 1; res.end('{}'); });
    await new Promise((done) => elsewhere.listen(0, '127.0.0.1', done));
    backend = await startDevBackend({ stateFile });
    shell = await startShell({ home, keyring: true });
    await shell.useWindow('main');
    page = pageOf(shell);
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
    elsewhere?.close();
    rmSync(stateDir, { recursive: true, force: true });
  });

  it('signs in and the real-time socket logs in to the configured backend', async () => {
    await page.signInWithQr();
    await waitFor(async () => (await loggedInSockets()).length === 1, 'the socket logged in');
  });

  it('refuses a connection to a loopback origin the build did not configure', async () => {
    const url = `http://127.0.0.1:${elsewhere.address().port}/`;
    const answer = await shell.evaluate('return fetch(args[0]).then(() => "answered", (e) => "refused: " + e.message);', [url]);
    assert.match(answer.value, /^refused/);
    assert.equal(elsewhereHits, 0);
  });

  it('is still signed in after the backend and the program restart, once the phone agrees', async () => {
    await shell.stop({ keepHome: true });
    await backend.stop();
    backend = await startDevBackend({ stateFile });
    shell = await startShell({ home, keyring: true });
    await shell.useWindow('main');
    page = pageOf(shell);
    // The kept token is still valid for the restarted backend: no forced logout, the account is offered.
    await waitFor(() => page.has('[data-testid="remembered-login"]'), 'the remembered login');
    await shell.session.click('[data-testid="remembered-login"] button');
    await waitFor(async () => (await shell.evaluate('return document.querySelector("[data-testid=remembered-status]")?.textContent;')).value === '等待手機端確認', 'waiting for the phone');
    await control('phone', { kind: 'remember', action: 'Agree' });
    await waitFor(() => page.has('[data-testid="workspace"]'), 'the workspace');
    await waitFor(async () => (await loggedInSockets()).length === 1, 'the socket logged in again');
  });
});

describe('signed in without a Secret Service', () => {
  const home = makeHome();
  let backend;
  let shell;

  before(async () => {
    backend = await startDevBackend();
    shell = await startShell({ home });
    await shell.useWindow('main');
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
  });

  it('tells the user once that the sign-in will not be kept, and the next start opens the QR code', async () => {
    const page = pageOf(shell);
    await page.signInWithQr();
    const notice = '本次登入不會被保留';
    await waitFor(async () => (await page.text()).includes(notice), 'the notice');
    await shell.stop({ keepHome: true });
    shell = await startShell({ home });
    await shell.useWindow('main');
    const again = pageOf(shell);
    await waitFor(() => again.has('[data-testid="login-qr"]'), 'the QR code');
    assert.equal(await again.has('[data-testid="remembered-login"]'), false);
    assert.ok(!(await again.text()).includes(notice));
  });
});

describe('signed in while a Secret Service can be started but never answers', () => {
  const home = makeHome();
  let backend;
  let shell;

  before(async () => {
    // D-Bus would start this "service" on the first call; it never takes its name, and a caller without a bound
    // would wait for D-Bus's own 25 s.
    const services = join(home.env.XDG_DATA_HOME, 'dbus-1', 'services');
    mkdirSync(services, { recursive: true });
    writeFileSync(join(services, 'org.freedesktop.secrets.service'), '[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sleep 8\n');
    backend = await startDevBackend();
    shell = await startShell({ home });
    await shell.useWindow('main');
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
  });

  it('stops waiting for it, keeps the session in memory and signs in', async () => {
    await pageOf(shell).signInWithQr();
    await shell.waitForOutput(/phase=load_key secret_service=unavailable key=memory_only reason=no answer within 3000 ms/);
    await waitFor(async () => (await loggedInSockets()).length === 1, 'the socket logged in');
  });
});
