// The backend with a state file: what clients were given and wrote survives a restart; the file is written on
// change and at exit, never half; the process answers its identity and refuses a taken port with one line.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, test } from 'node:test';
import { startFakeBackend } from '../lib/app.mjs';
import { client, DEMO_KEY, eventually } from './support.mjs';

const dir = mkdtempSync(join(tmpdir(), 'fake-backend-state-'));
after(() => rmSync(dir, { recursive: true, force: true }));
const SERVER = resolve(import.meta.dirname, '../server.mjs');
let fileSeq = 0;
const freshFile = () => join(dir, `state-${++fileSeq}`, 'backend.json');

test('a restart keeps issued and revoked tokens, once tokens, offline queues and written data; not the logs', async () => {
  const stateFile = freshFile();
  let backend = await startFakeBackend({ stateFile });
  let api = client(backend);
  const kept = await api.otpLogin();
  const revoked = await api.otpLogin();
  await api.op('Logout', {}, revoked.tokenId);
  await api.op('UpdateAccountName', { request: { name: '小明' } }, kept.tokenId);
  await api.control('push', { envelope: { name: 'Message', code: 'Chat', event: 'New', sequence: 7, content: {} }, ackTimeoutMs: 1 });
  const pending = (await api.op('CheckRememberMeKova', {}, kept.tokenId)).data.onceToken;
  const written = await api.control('customer-writes', { text: '請問還有貨嗎', customerName: '王小姐' });
  assert.equal(written.status, 200, JSON.stringify(written.body));
  const workspace = structuredClone(backend.state.workspace);
  const queued = await api.get('/__control/offline');
  assert.ok(queued.some((item) => item.sequence === 7));
  await api.control('fault', { match: { operationName: 'tokenCheck' }, status: 500 });
  await backend.close();

  backend = await startFakeBackend({ stateFile });
  api = client(backend);
  try {
    assert.deepEqual(backend.state.workspace, workspace, 'the teams\' data as written, not the seed');
    assert.equal((await api.op('tokenCheck', {}, kept.tokenId)).data, true);
    const afterLogout = await api.post('/graphql', { query: 'query tokenCheck { tokenCheck { success data } }' }, { satoken: revoked.tokenId });
    assert.notEqual(afterLogout.body.data?.tokenCheck?.data, true, 'a revoked token stays revoked');
    assert.deepEqual(await api.get('/__control/offline'), queued);
    const offline = await api.op('OfflineMessageList', { request: { key: DEMO_KEY, refreshTime: 0 } }, kept.tokenId);
    assert.deepEqual(offline.data.items.map((item) => item.id), queued.map((item) => item.id));
    // The remembered login asked for before the restart completes after it, with the name written before it.
    await api.control('phone', { kind: 'remember', action: 'Agree' });
    const login = await api.op('LoginWithAutoKova', { request: { accountId: kept.accountId, onceToken: pending, tokenId: kept.tokenId } });
    assert.deepEqual([login.data.loginStatus, login.data.name], ['Agree', '小明']);
    assert.ok((await api.get('/__control/requests')).every((entry) => entry.operationName !== 'UpdateAccountName'), 'the request log starts empty');
  } finally {
    await backend.close();
  }
});

test('changes reach the file without a stop (a killed backend loses at most the last moments)', async () => {
  const stateFile = freshFile();
  const backend = await startFakeBackend({ stateFile });
  try {
    const { tokenId } = await client(backend).otpLogin();
    await eventually(() => { try { return readFileSync(stateFile, 'utf8').includes(tokenId); } catch { return false; } }, 'token saved');
    assert.deepEqual(readdirSync(join(stateFile, '..')).filter((name) => name.endsWith('.tmp')), [], 'no temp file left behind');
  } finally {
    await backend.close();
  }
});

test('an unreadable state file is moved aside and the backend starts fresh', async () => {
  for (const text of ['{"half": ', '{"format":"something else","state":{}}']) {
    const stateFile = freshFile();
    mkdirSync(join(stateFile, '..'));
    writeFileSync(stateFile, text);
    const backend = await startFakeBackend({ stateFile });
    try {
      assert.equal(readFileSync(`${stateFile}.unreadable`, 'utf8'), text);
      assert.equal((await client(backend).otpLogin()).accountId, 'acc-demo-1');
    } finally {
      await backend.close();
    }
  }
});

/** Runs server.mjs; resolves { child, url } once it listens, or { code, stderr } when it ends first. */
function runServer(args) {
  return new Promise((done) => {
    const child = spawn(process.execPath, [SERVER, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.stdout.on('data', (chunk) => {
      const match = /listening on (http:\/\/\S+)/.exec(String(chunk));
      if (match) done({ child, url: match[1] });
    });
    child.on('exit', (code) => done({ code, stderr }));
  });
}

const stopped = (child) => new Promise((done) => { child.once('exit', (code) => done(code)); child.kill('SIGTERM'); });

test('the process answers the identity it was given, saves at SIGTERM, and refuses a taken port in one line', async () => {
  const stateFile = freshFile();
  const first = await runServer(['--port', '0', '--state', stateFile, '--instance-id', 'run-a']);
  assert.ok(first.url, first.stderr);
  const port = new URL(first.url).port;
  const api = client({ url: first.url });
  assert.deepEqual(await api.get('/__control/instance').then(({ instanceId, stateFile: file }) => [instanceId, file]), ['run-a', stateFile]);
  const { tokenId } = await api.otpLogin();

  const second = await runServer(['--port', port, '--instance-id', 'run-b']);
  assert.equal(second.code, 1);
  assert.equal(second.stderr, `fake-backend: port ${port} on 127.0.0.1 is already in use by another process\n`);

  assert.equal(await stopped(first.child), 0);
  assert.match(readFileSync(stateFile, 'utf8'), new RegExp(tokenId));
  const again = await runServer(['--port', '0', '--state', stateFile]);
  try {
    assert.equal((await client({ url: again.url }).op('tokenCheck', {}, tokenId)).data, true);
  } finally {
    await stopped(again.child);
  }
});
