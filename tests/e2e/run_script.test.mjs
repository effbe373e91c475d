// scripts/run.sh as a user starts it: with the development backend's port already taken it says so in one line
// and stops before it sets up or builds anything, never talking to the other process.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { resolve } from 'node:path';
import { test } from 'node:test';

const repo = resolve(import.meta.dirname, '../..');

test('run.sh with the backend port taken prints one clear line and exits non-zero', async () => {
  const holder = createServer();
  await new Promise((done) => holder.listen(0, '127.0.0.1', done));
  const { port } = holder.address();
  try {
    const env = { ...process.env, KOVA_DEV_BACKEND_PORT: String(port) };
    for (const name of Object.keys(env)) if (/^VITE_KOVA_.*BFF/.test(name)) delete env[name];
    // Asynchronous, so that the holder above keeps accepting connections while the script probes it.
    const run = await new Promise((done) => {
      const child = spawn('bash', [resolve(repo, 'scripts/run.sh')], { env, stdio: ['ignore', 'pipe', 'pipe'] });
      let stdout = '';
      let stderr = '';
      child.stdout.on('data', (chunk) => { stdout += chunk; });
      child.stderr.on('data', (chunk) => { stderr += chunk; });
      child.on('exit', (code) => done({ code, stdout, stderr }));
    });
    assert.notEqual(run.code, 0);
    assert.equal(run.stdout, '');
    assert.equal(run.stderr.trim().split('\n').length, 1, run.stderr);
    assert.match(run.stderr, new RegExp(`port ${port} .*taken`));
  } finally {
    holder.close();
  }
});
