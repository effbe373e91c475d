// A private X display of a given size with its own window manager, for tests whose layout needs more
// room than the shared display offers (the shared one is 1920 px wide). Point the shell at it with
// `env: { DISPLAY }`; set process.env.DISPLAY too so the x11 helpers read the same display.
import { spawn } from 'node:child_process';

export async function startWideDisplay({ width = 2800, height = 1200 } = {}) {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const number = await new Promise((done, fail) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.trim());
    });
    server.once('exit', (code) => fail(new Error(`Xvfb ended (${code})`)));
  });
  const display = `:${number}`;
  const manager = spawn('openbox', [], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  return {
    display,
    stop() {
      manager.kill('SIGTERM');
      server.kill('SIGTERM');
    },
  };
}
