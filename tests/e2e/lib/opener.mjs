// Stand-ins for the system's opener that record what they are given, one a line, instead of
// opening anything: an xdg-open first on PATH, or the desktop's default handlers (mimeapps.list).
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome } from './shell.mjs';

// Returns the environment to start the shell with and a reader of what was handed over so far.
export function recordingOpener() {
  const tools = makeHome();
  const bin = join(tools.root, 'bin');
  mkdirSync(bin);
  const file = join(tools.root, 'opened.txt');
  writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> '${file}'\n`);
  chmodSync(join(bin, 'xdg-open'), 0o755);
  return {
    env: { PATH: `${bin}:${process.env.PATH}` },
    lines: () => (existsSync(file) ? readFileSync(file, 'utf8').split('\n').filter(Boolean) : []),
  };
}

/**
 * A home whose desktop sends http and https links, text files, Debian packages and folders to a
 * recorder that writes each argument it gets to a file.
 */
export function homeWithRecorder() {
  const home = makeHome();
  const recorder = join(home.root, 'recorder.sh');
  const opened = join(home.root, 'opened.txt');
  writeFileSync(recorder, `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a" >> '${opened}'; done\n`);
  chmodSync(recorder, 0o755);
  const apps = join(home.env.XDG_DATA_HOME, 'applications');
  mkdirSync(apps, { recursive: true });
  writeFileSync(
    join(apps, 'kova-url-recorder.desktop'),
    `[Desktop Entry]\nType=Application\nName=URL recorder\nExec=${recorder} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n`,
  );
  writeFileSync(
    join(apps, 'kova-file-recorder.desktop'),
    `[Desktop Entry]\nType=Application\nName=File recorder\nExec=${recorder} %f\nMimeType=text/plain;application/vnd.debian.binary-package;inode/directory;\n`,
  );
  writeFileSync(
    join(home.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=kova-url-recorder.desktop\nx-scheme-handler/http=kova-url-recorder.desktop\n' +
      'text/plain=kova-file-recorder.desktop\napplication/vnd.debian.binary-package=kova-file-recorder.desktop\ninode/directory=kova-file-recorder.desktop\n',
  );
  mkdirSync(join(home.env.HOME, 'Downloads'), { recursive: true });
  return { home, opened: () => (existsSync(opened) ? readFileSync(opened, 'utf8') : '') };
}
