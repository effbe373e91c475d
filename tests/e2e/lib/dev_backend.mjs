// The development backend on the address the test build points at, and its control API.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { join, resolve } from 'node:path';

const repo = resolve(import.meta.dirname, '../../..');
// KOVA_DEV_BACKEND_PORT must match the port the build was given (scripts/build.sh).
const PORT = process.env.KOVA_DEV_BACKEND_PORT || '8787';
export const BACKEND = `http://127.0.0.1:${PORT}`;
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

/** Starts the backend on its port; resolves to a handle whose stop() ends it. */
export function startDevBackend() {
  return new Promise((resolveStart, reject) => {
    const child = spawn('node', [join(repo, 'tests/fake-backend/server.mjs'), '--port', PORT], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const early = (code) => reject(new Error(`development backend ended (${code}); is port ${PORT} taken?`));
    child.on('error', reject);
    child.on('exit', early);
    child.stdout.on('data', (chunk) => {
      if (!String(chunk).includes('http://')) return;
      resolveStart({
        stop() {
          child.off('exit', early);
          child.kill('SIGTERM');
        },
      });
    });
  });
}
