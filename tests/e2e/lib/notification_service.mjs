// The stand-in notification service on a shell's session bus: one JSON command per line in, one
// JSON answer per line out (see tests/notification/fake_notification_server.py for the commands).
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';

const fakeService = resolve(import.meta.dirname, '../../notification/fake_notification_server.py');

export function startNotificationService(env) {
  const child = spawn('/usr/bin/python3', [fakeService], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', (line) => waiting.shift()?.(JSON.parse(line)));
  const next = () => new Promise((r) => waiting.push(r));
  return {
    ready: next(),
    ask(command) {
      const answer = next();
      child.stdin.write(JSON.stringify(command) + '\n');
      return answer;
    },
    stop: () => child.kill('SIGTERM'),
  };
}
