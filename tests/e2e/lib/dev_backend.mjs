// The development backend on the address the test build points at, and its control API.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { join, resolve } from 'node:path';

const repo = resolve(import.meta.dirname, '../../..');
export const BACKEND = 'http://127.0.0.1:8787';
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

/** Starts the backend on port 8787; resolves to a handle whose stop() ends it. */
export function startDevBackend() {
  return new Promise((resolveStart, reject) => {
    const child = spawn('node', [join(repo, 'tests/fake-backend/server.mjs'), '--port', '8787'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const early = (code) => reject(new Error(`development backend ended (${code}); is port 8787 taken?`));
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
