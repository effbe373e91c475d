// The development backend on the address the test build points at, and its control API.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { join, resolve } from 'node:path';

const repo = resolve(import.meta.dirname, '../../..');
// KOVA_DEV_BACKEND_PORT must match the port the build was given (scripts/build.sh).
const PORT = process.env.KOVA_DEV_BACKEND_PORT || '8787';
export const BACKEND = `http://127.0.0.1:${PORT}`;
export const BACKEND_PORT = Number(PORT);
// The development QR-login key that scripts/build.sh gives a build without deployment settings.
export const QR_KEY = process.env.VITE_KOVA_QR_LOGIN_KEY ?? 'KovaDevQrLogin16';

export async function control(path, body) {
  const response = await fetch(`${BACKEND}/__control/${path}`, {
    method: body ? 'POST' : 'GET',
    headers: body ? { 'Content-Type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  assert.ok(response.ok, `${path}: ${response.status} ${await response.clone().text()}`);
  return response.json();
}

/** A mutation sent as another account of a team (a colleague played through the backend's API); answers its result field. */
export async function mutationAs({ token, tenantId }, operationName, field, request) {
  const response = await fetch(`${BACKEND}/graphql`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', satoken: token, 'x-tenant-id': tenantId },
    body: JSON.stringify({ operationName, query: `mutation ${operationName}($request: ${operationName}Request!) { ${field}(request: $request) { success msg code data } }`, variables: { request } }),
  });
  const body = await response.json();
  assert.equal(body.errors, undefined, JSON.stringify(body.errors));
  return body.data[field];
}

/**
 * Starts the backend on its port with an identity of its own, and checks that the process answering on the port
 * is that one: on a shared machine another checkout's backend may hold the port, and talking to it would make the
 * test poll someone else's state. `stateFile` keeps the state across restarts (default: memory only).
 * Resolves to a handle whose stop() ends the backend and resolves once it has saved and exited.
 */
export async function startDevBackend({ stateFile } = {}) {
  const instanceId = randomUUID();
  const args = [join(repo, 'tests/fake-backend/server.mjs'), '--port', PORT, '--instance-id', instanceId];
  if (stateFile) args.push('--state', stateFile);
  const child = spawn('node', args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
    process.stderr.write(chunk);
  });
  const exited = new Promise((done) => child.once('exit', (code) => done(code)));
  await new Promise((ready, reject) => {
    child.on('error', reject);
    exited.then((code) => reject(new Error(stderr.trim().split('\n').at(-1) || `development backend ended (${code})`)));
    child.stdout.on('data', (chunk) => { if (String(chunk).includes('listening on')) ready(); });
  });
  const answer = await control('instance').catch(() => null);
  if (answer?.instanceId !== instanceId) {
    child.kill('SIGTERM');
    throw new Error(`the development backend on ${BACKEND} is not the one this test started (another process answers there)`);
  }
  return {
    instanceId,
    stop() {
      child.kill('SIGTERM');
      return exited;
    },
  };
}

/**
 * The backend reset to its seed, keeping its state in `stateFile` across restarts, with the phone agreeing at once
 * to remembered logins: a program started again on the same home signs in without a QR scan.
 */
export async function startRememberingBackend(stateFile) {
  const backend = await startDevBackend({ stateFile });
  await control('reset', {});
  await control('remember', { rememberMe: true });
  return backend;
}
