// The Debian package as a user receives it: what dpkg says of it, what lintian says, and the program
// it carries, unpacked into a throwaway root, starting to its login page.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startDevBackend } from '../e2e/lib/dev_backend.mjs';
import { captureWindow, findWindow } from '../e2e/lib/x11.mjs';
import { waitFor } from '../e2e/lib/shell.mjs';

const repo = resolve(import.meta.dirname, '../..');
const deb = process.env.KOVA_PACKAGE_FILE;
const version = readFileSync(join(repo, 'CMakeLists.txt'), 'utf8').match(/project\(kova_desktop VERSION ([0-9.]+)/)[1];
const arch = execFileSync('dpkg', ['--print-architecture']).toString().trim();
const field = (info, name) => info.match(new RegExp(`^ ${name}: (.*)$`, 'm'))?.[1];

describe('the Debian package', () => {
  it('is named and versioned as the program, and declares what the program needs', () => {
    assert.equal(deb.split('/').at(-1), `kova-desktop_${version}_${arch}.deb`);
    const info = execFileSync('dpkg-deb', ['--info', deb]).toString();
    assert.equal(field(info, 'Package'), 'kova-desktop');
    assert.equal(field(info, 'Version'), version);
    assert.equal(field(info, 'Architecture'), arch);
    const depends = field(info, 'Depends').split(', ').map((d) => d.split(' ')[0]);
    // Named by hand: the colour emoji font and the Secret Service client; found by dpkg-shlibdeps: the rest.
    for (const name of ['fonts-noto-color-emoji', 'libsecret-1-0', 'libwebkit2gtk-4.1-0', 'libgtk-3-0', 'libsqlite3-0', 'libcurl4'])
      assert.ok(depends.includes(name), `Depends names ${name}: ${depends.join(', ')}`);
  });

  it('installs the program, its desktop entry, icons, manual page and copyright in the system places', () => {
    const listed = execFileSync('dpkg-deb', ['--contents', deb]).toString().split('\n')
      .filter((line) => line.startsWith('-')).map((line) => line.split(/\s+/).at(-1));
    const expected = [
      './usr/bin/kova-desktop',
      './usr/share/applications/com.kova.desktop.desktop',
      ...[16, 24, 32, 48, 64, 128, 256, 512].map((n) => `./usr/share/icons/hicolor/${n}x${n}/apps/com.kova.desktop.png`),
      './usr/share/man/man1/kova-desktop.1.gz',
      './usr/share/doc/kova-desktop/copyright',
      './usr/share/doc/kova-desktop/changelog.gz',
    ];
    assert.deepEqual([...listed].sort(), [...expected].sort());
  });

  it('passes lintian without errors or warnings', () => {
    const run = spawnSync('lintian', ['--allow-root', '--fail-on', 'error,warning', deb], { encoding: 'utf8' });
    assert.equal(run.stdout.trim(), '', run.stdout);
    assert.equal(run.status, 0, run.stderr);
  });

  describe('unpacked into a throwaway root', () => {
    const root = mkdtempSync(join(tmpdir(), 'kova-package-'));
    const home = join(root, 'home');
    let backend;
    let program;

    before(async () => {
      execFileSync('dpkg', ['-x', deb, join(root, 'fs')]);
      backend = await startDevBackend();
    });
    after(async () => {
      // The program and its web processes may still be writing under the home while it ends:
      // wait for it, and let the removal try again over files that appear meanwhile.
      if (program && program.exitCode === null && program.signalCode === null) {
        const ended = new Promise((resolve) => program.once('exit', resolve));
        program.kill();
        const stubborn = setTimeout(() => program.kill('SIGKILL'), 10000);
        await ended;
        clearTimeout(stubborn);
      }
      backend?.stop();
      rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    });

    it('carries a desktop entry that desktop-file-validate accepts, naming the installed program', () => {
      const entry = join(root, 'fs/usr/share/applications/com.kova.desktop.desktop');
      execFileSync('desktop-file-validate', [entry]);
      assert.match(readFileSync(entry, 'utf8'), /^Exec="\/usr\/bin\/kova-desktop"$/m);
    });

    it('starts and shows the login page with a readable QR code', async () => {
      const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config'), XDG_CACHE_HOME: join(home, 'cache') };
      program = spawn(join(root, 'fs/usr/bin/kova-desktop'), [], { env, stdio: 'ignore' });
      const png = join(root, 'window.png');
      let decoded = '';
      await waitFor(() => {
        const window = findWindow(program.pid, 'KovaDesktop');
        if (!window?.viewable) return false;
        writeFileSync(png, captureWindow(window.id));
        const read = spawnSync('zbarimg', ['--raw', '-q', png], { encoding: 'utf8' });
        decoded = read.status === 0 ? read.stdout.trim() : '';
        return decoded !== '';
      }, 'the login QR code on screen');
      assert.equal(new URL(decoded).pathname, '/desktop/login');
    });
  });
});
