// A desktop panel for the shell's tray: the fake StatusNotifierWatcher and the host probe of
// tests/tray, and a listener of the dock badge signal, all on the shell's session bus.
import { execFile, spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { launchPlain } from './shell.mjs';

const helpers = resolve(import.meta.dirname, '../../tray');
const python = '/usr/bin/python3';

// Starts a helper that prints "ready" once it is on the bus; resolves with the child and its lines.
function startHelper(script, env) {
  return new Promise((resolveStart, reject) => {
    const child = spawn(python, [`${helpers}/${script}`], { env, stdio: ['ignore', 'pipe', 'inherit'] });
    const lines = [];
    let rest = '';
    child.on('error', reject);
    child.stdout.on('data', (chunk) => {
      rest += chunk;
      const parts = rest.split('\n');
      rest = parts.pop();
      for (const line of parts) {
        if (line === 'ready') resolveStart({ child, lines });
        else lines.push(JSON.parse(line));
      }
    });
  });
}

export const startWatcher = (env) => startHelper('fake_watcher.py', env);

// Every com.canonical.Unity.LauncherEntry Update seen on the bus, as { uri, count, count_visible }.
export const listenLauncher = (env) => startHelper('launcher_listener.py', env);

// What a panel shows of the registered item ("dump"), or a click ("activate", "click <text>").
export function probe(env, ...args) {
  return new Promise((resolveProbe, reject) => {
    execFile(python, [`${helpers}/sni_probe.py`, ...args], { env }, (error, stdout, stderr) => {
      if (error) reject(new Error(`sni_probe ${args.join(' ')}: ${stderr}`));
      else resolveProbe(JSON.parse(stdout));
    });
  });
}

// The program started directly (not under WebDriver) with a watcher on its private bus, so its
// exit code can be read.
export function launchWithWatcher() {
  return launchPlain({
    prepare: async (env) => {
      const watcher = await startWatcher(env);
      return () => watcher.child.kill('SIGTERM');
    },
  });
}
