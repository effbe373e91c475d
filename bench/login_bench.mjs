// Login and real-time figures in the real shell against the development backend: the time from
// the phone agreeing to the workspace route on screen, and the acknowledgement times of 1,000
// pushed envelopes. Prints figures; asserts nothing about time.
// Run: tests/e2e/run.sh bench/login_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { after, before, it } from 'node:test';
import { control, startDevBackend } from '../tests/e2e/lib/dev_backend.mjs';
import { startShell, waitFor } from '../tests/e2e/lib/shell.mjs';

const LOGINS = 5;
const ENVELOPES = 1000;

const percentile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const figures = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `p50 ${percentile(sorted, 0.5).toFixed(1)} ms, p95 ${percentile(sorted, 0.95).toFixed(1)} ms (n=${sorted.length})`;
};

let backend;
let shell;
const acceptedLogins = async () => (await control('socket')).filter((e) => e.kind === 'login' && e.accepted);
const pageHas = (selector) => shell.evaluate('return document.querySelector(args[0]) !== null;', [selector]);

before(async () => {
  backend = await startDevBackend();
  await control('reset', {});
  shell = await startShell({ keyring: true });
  await shell.useWindow('main');
});
after(async () => {
  await shell?.stop();
  backend?.stop();
});

it('prints phone-agrees-to-workspace and envelope acknowledgement figures', async () => {
  const loginTimes = [];
  for (let i = 0; i < LOGINS; i++) {
    await waitFor(async () => (await pageHas('[data-testid="login-qr"]')).value, 'the QR code');
    const onceToken = (await control('phone')).last.qr;
    const agreed = performance.now();
    await control('phone', { action: 'Agree', onceToken });
    await waitFor(async () => (await pageHas('[data-testid="workspace"]')).value, 'the workspace', 60000);
    loginTimes.push(performance.now() - agreed);
    if (i === LOGINS - 1) break;
    // The session's socket logs in just after the workspace shows; send it offline after that.
    await waitFor(async () => (await acceptedLogins()).length > i, 'the socket login');
    await control('force-offline', {});
    await waitFor(async () => (await pageHas('[data-testid="login-page"]')).value, 'the login page');
  }
  console.log(`phone agrees -> workspace shown: ${figures(loginTimes)} (the page polls every 2000 ms)`);
  await waitFor(async () => (await acceptedLogins()).length >= LOGINS, 'the last socket login');

  const ackTimes = [];
  for (let i = 0; i < ENVELOPES; i++) {
    const pushed = await control('push', {
      envelope: { name: 'Kova.Message', code: 'Message', event: 'Create', sequence: i + 1, content: { text: `m${i}` } },
    });
    if (pushed.acknowledged) ackTimes.push(pushed.acks[0].ackMs);
  }
  console.log(`pushed envelope -> acknowledgement: ${figures(ackTimes)}, ${ENVELOPES - ackTimes.length} unacknowledged`);
});
