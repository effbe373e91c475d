// The whole update as a user meets it, with the package this build makes (its version raised): the backend
// offers it, the update dialog downloads it from an HTTPS server, the desktop's package installer (a
// recording handler here) receives it, and the program ends.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { control, startDevBackend } from '../e2e/lib/dev_backend.mjs';
import { canMountPrivately, startTlsServer, trustingWrapper } from '../e2e/lib/installer_peers.mjs';
import { homeWithRecorder } from '../e2e/lib/opener.mjs';
import { startShell, waitFor } from '../e2e/lib/shell.mjs';
import { signInByPhone } from '../e2e/lib/signed_in.mjs';

const NEXT_VERSION = '1.0.5';

/** The package with its control file's version raised to `version`, written into `folder`. */
function repackWithVersion(deb, version, folder) {
  const tree = mkdtempSync(join(tmpdir(), 'kova-repack-'));
  try {
    execFileSync('dpkg-deb', ['-R', deb, tree]);
    const control = join(tree, 'DEBIAN', 'control');
    writeFileSync(control, readFileSync(control, 'utf8').replace(/^Version: .*$/m, `Version: ${version}`));
    const name = `kova-desktop_${version}_${execFileSync('dpkg', ['--print-architecture']).toString().trim()}.deb`;
    execFileSync('dpkg-deb', ['--root-owner-group', '-b', tree, join(folder, name)], { stdio: 'ignore' });
    return name;
  } finally {
    rmSync(tree, { recursive: true, force: true });
  }
}

const sha256 = (file) => createHash('sha256').update(readFileSync(file)).digest('hex');

describe('updating to a newer package', () => {
  let backend;
  let server;
  let shell;
  let desktop;
  let trusting;
  let served;
  before(async () => {
    if (!canMountPrivately()) return;
    desktop = homeWithRecorder();
    server = await startTlsServer(desktop.home.root);
    trusting = trustingWrapper(desktop.home.root, server.cert);
    served = repackWithVersion(process.env.KOVA_PACKAGE_FILE, NEXT_VERSION, server.files);
    backend = await startDevBackend();
    await control('reset', {});
    await control('update', { version: NEXT_VERSION, upgradeKind: 'Optional', description: 'A newer package', fileId: 'kova-update', downloadUrl: `${server.origin}/${served}` });
    shell = await startShell({ home: desktop.home, binary: trusting.wrapper, keyring: true });
    await signInByPhone(shell);
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
    server?.stop();
  });

  it('downloads the offered package, hands it to the package installer and ends the program', async (t) => {
    if (!shell) return t.skip('no private mount namespace for the test certificate');
    const has = async (selector) => (await shell.evaluate('return document.querySelector(args[0]) !== null;', [selector])).value;
    await waitFor(() => has('[data-testid="update-dialog"]'), 'the update dialog');
    await shell.session.click('[data-testid="update-download"]');

    const saved = join(desktop.home.env.HOME, 'Downloads', 'KovaDesktop', 'update', served);
    await waitFor(() => desktop.opened() === `${saved}\n`, 'the package handed to the installer', 60000);
    await waitFor(() => trusting.exitStatus() !== null, 'the program to end');
    assert.equal(trusting.exitStatus(), '0');
    assert.equal(sha256(saved), sha256(join(server.files, served)));
    assert.equal(execFileSync('dpkg-deb', ['--field', saved, 'Version']).toString().trim(), NEXT_VERSION);
  });
});
