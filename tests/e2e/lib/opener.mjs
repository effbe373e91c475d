// A stand-in for the system's opener: an xdg-open first on PATH that records each argument it is
// given, one a line, instead of opening anything.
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
