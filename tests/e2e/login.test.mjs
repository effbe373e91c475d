// Logging in end to end: the real shell against the development backend, the phone played by the
// backend's control API, a Secret Service on the bus so the session may be kept at rest.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { control, QR_KEY, startDevBackend } from './lib/dev_backend.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';
import { captureWindow, findWindow } from './lib/x11.mjs';

const ACCOUNT = 'acc-demo-1';

function filesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return filesUnder(path);
    return entry.isFile() ? [path] : [];
  });
}

const sqlite = (db, sql) => execFileSync('sqlite3', [db, sql]).toString().trim();

describe('login in the shell against the development backend', () => {
  let backend;
  let shell;
  const home = makeHome();
  const dataDir = join(home.env.XDG_DATA_HOME, 'com.kova.desktop');
  const pageHas = (selector) => shell.evaluate('return document.querySelector(args[0]) !== null;', [selector]);
  const socketLog = () => control('socket');
  const acceptedLogins = async () => (await socketLog()).filter((e) => e.kind === 'login' && e.accepted);

  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    shell = await startShell({ home, keyring: true });
    await shell.useWindow('main');
  });
  after(async () => {
    await shell?.stop();
    backend?.stop();
  });

  it('shows a QR code whose payload is the backend once token; the phone agrees and the workspace opens', async () => {
    await waitFor(async () => (await pageHas('[data-testid="login-qr"]')).value, 'the QR code');
    const png = join(home.root, 'login.png');
    let decoded = '';
    await waitFor(async () => {
      // The image element can be in the page a moment before it is painted.
      writeFileSync(png, captureWindow(findWindow(shell.pid, 'KovaDesktop').id));
      try {
        decoded = execFileSync('zbarimg', ['--raw', '-q', png], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim();
      } catch {
        decoded = '';
      }
      return decoded !== '';
    }, 'a readable QR code on screen');
    const url = new URL(decoded);
    assert.equal(url.pathname, '/desktop/login');
    const plain = execFileSync('openssl', ['enc', '-d', '-aes-128-ecb', '-K', Buffer.from(QR_KEY).toString('hex'), '-base64', '-A'], {
      input: url.searchParams.get('data'),
    }).toString();
    const { onceToken } = JSON.parse(plain);
    assert.equal(onceToken, (await control('phone')).last.qr);

    await control('phone', { action: 'Scan', onceToken });
    await waitFor(async () => (await shell.evaluate('return document.querySelector("[data-testid=scan-status]")?.dataset.status;')).value === 'scan', 'the scanned status');
    await control('phone', { action: 'Agree', onceToken });
    await waitFor(async () => (await pageHas('[data-testid="workspace"]')).value, 'the workspace route');
  });

  it('keeps the session rows in the account database and the token nowhere in clear', async () => {
    const db = join(dataDir, `kova-${ACCOUNT}.db`);
    await waitFor(() => sqlite(db, 'SELECT count(*) FROM auth_sessions') === '1', 'the session row');
    assert.equal(sqlite(db, "SELECT value FROM user_config WHERE key = 'current_user_id'"), ACCOUNT);
    assert.equal(sqlite(db, 'SELECT id FROM auth_accounts'), ACCOUNT);
    assert.ok(Number(sqlite(db, 'SELECT count(*) FROM tenant_relations')) >= 1);
    assert.equal((statSync(db).mode & 0o777).toString(8), '600');

    // The socket logs in on its own after the workspace opens: the token is read once it has.
    await waitFor(async () => (await acceptedLogins()).length >= 1, 'the socket login');
    const [login] = await acceptedLogins();
    const token = login.payload.tokenId;
    assert.ok(token && token.length >= 8);
    const leaks = filesUnder(home.root).filter((file) => readFileSync(file).includes(token));
    assert.deepEqual(leaks, []);
  });

  it('logs the socket in, has pushed envelopes acknowledged, and logs in again after a drop', async () => {
    const handshake = (await socketLog()).find((e) => e.kind === 'handshake' && e.accepted);
    assert.deepEqual(handshake.args, { key: 'online-demo-1', appToken: '', enableAck: true });
    assert.ok(handshake.deviceData.uniqueId);
    const [login] = await acceptedLogins();
    assert.equal(login.payload.tenantId, 'tenant-demo-1');
    assert.equal(login.payload.deviceId, handshake.deviceData.uniqueId);

    const pushed = await control('push', { envelope: { name: 'Kova.Message', code: 'Message', event: 'Create', sequence: 1, content: {} } });
    assert.equal(pushed.acknowledged, true);
    assert.deepEqual(pushed.acks[0].payload, { name: 'Kova.Message', ack: true, action: 'received' });

    await control('drop', {});
    await waitFor(async () => (await acceptedLogins()).length >= 2, 'a second socket login');
    const logins = await acceptedLogins();
    assert.deepEqual(logins.at(-1).payload, logins[0].payload);
  });

  it('signs the remembered account in again after a restart', async () => {
    const loginsBefore = (await acceptedLogins()).length;
    await shell.stop({ keepHome: true });
    shell = await startShell({ home, keyring: true });
    await shell.useWindow('main');
    await waitFor(async () => (await pageHas('[data-testid="remembered-login"]')).value, 'the remembered login');
    await control('remember', { rememberMe: true });
    await shell.session.click('[data-testid="remembered-login"] button');
    await waitFor(async () => (await pageHas('[data-testid="workspace"]')).value, 'the workspace route');
    await waitFor(async () => (await acceptedLogins()).length > loginsBefore, 'the socket login of the new session');
  });

  it('returns to the login page when the server sends the client offline', async () => {
    await control('force-offline', {});
    await waitFor(async () => (await pageHas('[data-testid="login-page"]')).value, 'the login page');
    assert.equal((await pageHas('[data-testid="workspace"]')).value, false);
  });
});
