// Peers of the tests that download installers: a loopback HTTPS file server with a certificate of its
// own, and a wrapper that starts the program trusting that certificate.
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { shellBinary } from './shell.mjs';

const repo = resolve(import.meta.dirname, '../../..');

// A loopback HTTPS file server (tests/support/peers/tls_file_server.py) with its own certificate.
export async function startTlsServer(root) {
  const files = join(root, 'files');
  mkdirSync(files, { recursive: true });
  const key = join(root, 'key.pem');
  const cert = join(root, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-keyout', key,
    '-out', cert, '-days', '2', '-subj', '/CN=localhost', '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
  const child = spawn('python3', [join(repo, 'tests/support/peers/tls_file_server.py'), files, cert, key], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const port = await new Promise((done) => createInterface({ input: child.stdout }).once('line', done));
  return { files, cert, origin: `https://127.0.0.1:${port}`, stop: () => child.stdin.end() };
}

// The program started through a wrapper that trusts the test's certificate: inside a private
// mount namespace the system's certificate bundle is replaced by one that also holds it (the
// program's own checks are unchanged). The wrapper records the program's exit status.
export function trustingWrapper(root, cert) {
  const bundle = join(root, 'bundle.pem');
  writeFileSync(bundle, readFileSync('/etc/ssl/certs/ca-certificates.crt', 'utf8') + readFileSync(cert, 'utf8'));
  const exitFile = join(root, 'exit-status');
  const wrapper = join(root, 'kova-trusting.sh');
  writeFileSync(
    wrapper,
    `#!/bin/sh\nunshare -m sh -c 'mount --bind "$0" /etc/ssl/certs/ca-certificates.crt && exec "$@"' '${bundle}' '${shellBinary}' "$@"\n` +
      `echo $? > '${exitFile}'\n`,
  );
  chmodSync(wrapper, 0o755);
  return { wrapper, exitStatus: () => (existsSync(exitFile) ? readFileSync(exitFile, 'utf8').trim() : null) };
}

export function canMountPrivately() {
  try {
    execFileSync('unshare', ['-m', 'mount', '--bind', '/etc/hostname', '/etc/hostname'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}
