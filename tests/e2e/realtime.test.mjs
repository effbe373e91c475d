// Real-time data in the shell against the development backend: what the service kept while the page was offline
// (transport dropped, program closed) is replayed once and in order and the queue emptied; a fresh sign-in only
// empties it; a failing refresh is recorded; a restart and the remembered sign-in synchronise once; and the
// signed-in account removed from its team moves to the next team, or back to the login page.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';

const ACCOUNT = 'acc-demo-1';
const TEAM = 'tenant-demo-1';
const OTHER_TEAM = 'tenant-demo-2';

describe('real-time data, recovery and offline replay', () => {
  const home = makeHome();
  const db = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', `kova-${ACCOUNT}.db`);
  const sqlite = (sql) => execFileSync('sqlite3', [db, sql]).toString().trim();
  let backend;
  let shell;

  const has = async (selector) => (await shell.evaluate('return document.querySelector(args[0]) !== null;', [selector])).value;
  const queue = () => control(`offline?accountId=${ACCOUNT}`);
  const loggedIn = async (tenantId) => (await control('sockets')).some((s) => s.login?.accountId === ACCOUNT && s.login.tenantId === tenantId);
  const memo = (event, id, title) => control('push-kind', { kind: 'todo', tenantId: TEAM, to: ACCOUNT, event, todo: { id, title, status: event === 'Complete' ? 'Done' : 'Progress' } });
  const requests = async (operationName, since) =>
    (await control('requests')).filter((e) => e.seq > since && e.kind === 'graphql' && e.operationName === operationName);
  const lastSeq = async () => Math.max(0, ...(await control('requests')).map((e) => e.seq));

  async function open() {
    shell = await startShell({ home, keyring: true });
    await shell.useWindow('main');
  }

  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    await open();
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
  });

  it('a fresh sign-in empties the offline queue up to the server\'s mark without replaying it', async () => {
    await memo('Add', 'memo-before-sign-in', '登入前的備忘');
    assert.equal((await queue()).length, 1);
    await waitFor(() => has('[data-testid="login-qr"]'), 'the QR code');
    await waitFor(async () => (await control('phone')).last.qr, 'the QR once token');
    await control('phone', { action: 'Agree' });
    await waitFor(() => has('[data-testid="workspace"]'), 'the workspace');
    await waitFor(async () => (await queue()).length === 0, 'the queue emptied');
    await waitFor(() => sqlite("SELECT count(*) FROM sync_metadata WHERE entity = 'socket.recovery.lastRunAt'") === '1', 'a recovery run recorded');
    assert.equal(sqlite("SELECT count(*) FROM todos WHERE id = 'memo-before-sign-in'"), '0');
  });

  it('notices pushed while the transport was down are handled once, in order, after the reconnect, and the queue is emptied', async () => {
    await waitFor(() => loggedIn(TEAM), 'the socket logged in');
    await control('drop', { accountId: ACCOUNT });
    await memo('Add', 'memo-offline', '第一版');
    await memo('Update', 'memo-offline', '第二版');
    await memo('Complete', 'memo-offline', '第三版');
    assert.equal((await queue()).length, 3);
    await waitFor(async () => (await queue()).length === 0, 'the queue emptied after the reconnect');
    await waitFor(() => sqlite("SELECT title || '|' || status FROM todos WHERE id = 'memo-offline'") === '第三版|Done', 'the last notice applied last');
    assert.equal(sqlite("SELECT count(*) FROM todos WHERE id = 'memo-offline'"), '1');
  });

  it('customer messages written while the transport was down are stored once, in order, and the queue is emptied', async () => {
    await waitFor(() => loggedIn(TEAM), 'the socket logged in');
    await control('drop', { accountId: ACCOUNT });
    const texts = ['離線一', '離線二', '離線三'];
    for (const text of texts) await control('customer-writes', { tenantId: TEAM, roomId: 'room-svc-1', text });
    assert.equal((await queue()).length, texts.length);
    await waitFor(async () => (await queue()).length === 0, 'the queue emptied after the reconnect');
    const stored = () => sqlite("SELECT group_concat(content, '|') FROM (SELECT content FROM messages WHERE room_id = 'room-svc-1' AND content LIKE '%離線%' ORDER BY send_time, sequence)");
    await waitFor(() => texts.every((t) => stored().includes(t)), 'the messages stored');
    const order = texts.map((t) => stored().indexOf(t));
    assert.deepEqual([...order].sort((a, b) => a - b), order);
    assert.equal(sqlite("SELECT count(*) FROM messages WHERE room_id = 'room-svc-1' AND content LIKE '%離線%'"), String(texts.length));
  });

  it('a restart does not discard the queue: the remembered sign-in replays it, and one synchronisation runs', async () => {
    await shell.stop({ keepHome: true });
    await memo('Add', 'memo-while-closed', '關閉時的備忘');
    const since = await lastSeq();
    await open();
    await waitFor(() => has('[data-testid="remembered-login"]'), 'the remembered login');
    await shell.session.click('[data-testid="remembered-login"] button');
    await waitFor(async () => (await control('phone')).last.remember, 'the remembered once token');
    await control('phone', { kind: 'remember', action: 'Agree' });
    await waitFor(() => has('[data-testid="workspace"]'), 'the workspace');
    await waitFor(async () => (await queue()).length === 0, 'the queue replayed and emptied');
    await waitFor(() => sqlite("SELECT title FROM todos WHERE id = 'memo-while-closed'") === '關閉時的備忘', 'the kept notice handled');
    // The cards are resynchronised once the synchronisation ended.
    await waitFor(async () => (await requests('ProcessCardList', since)).length >= 1, 'the synchronisation finished');
    assert.equal((await requests('TenantEmployeeList', since)).length, 1);
  });

  it('a failing refresh leaves one sync_queue row and the run still ends with its event', async () => {
    await waitFor(() => loggedIn(TEAM), 'the socket logged in');
    await shell.evaluate('window.__syncComplete = 0; window.addEventListener("kova:data-sync-complete", () => { window.__syncComplete += 1; });');
    await control('fault', { match: { operationName: 'ServiceNumberContactList' }, status: 500, times: 1 });
    await shell.evaluate('window.dispatchEvent(new Event("online"));');
    await waitFor(() => sqlite("SELECT count(*) FROM sync_queue WHERE entity = 'crm-refresh'") === '1', 'the failed refresh recorded');
    await waitFor(async () => (await shell.evaluate('return window.__syncComplete;')).value >= 1, 'the closing event');
    const row = JSON.parse(sqlite("SELECT json_object('entityId', entity_id, 'operation', operation, 'payload', json(payload)) FROM sync_queue WHERE entity = 'crm-refresh'"));
    assert.equal(row.entityId, TEAM);
    assert.equal(row.operation, 'retry');
    assert.equal(row.payload.reason, 'network-online');
    assert.equal(sqlite("SELECT count(*) FROM sync_queue WHERE entity <> 'crm-refresh'"), '0');
  });

  it('removed from the current team, the signed-in account moves to its next team; removed from the last one, back to the login page', async () => {
    await control('remove-employee', { tenantId: TEAM, accountId: ACCOUNT });
    await waitFor(() => loggedIn(OTHER_TEAM), 'the socket logged in to the next team');
    await waitFor(() => sqlite('SELECT current_tenant_id FROM auth_sessions') === OTHER_TEAM, 'the session on the next team');
    assert.ok(await has('[data-testid="workspace"]'));
    await control('remove-employee', { tenantId: OTHER_TEAM, accountId: ACCOUNT });
    await waitFor(() => has('[data-testid="login-qr"]'), 'the login page');
    await waitFor(async () => !(await control('sockets')).some((s) => s.login?.accountId === ACCOUNT), 'the socket closed');
  });
});
