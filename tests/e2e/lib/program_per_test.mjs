// One development backend for a describe block, one program per test. Each test starts its program
// through `start` (or `launch`), and the program is stopped after the test whatever happened to it, so
// none outlives its test and holds the single-instance lock for the tests after it.
import { after, afterEach, before } from 'node:test';
import { control, startDevBackend } from './dev_backend.mjs';
import { makeHome, startShell } from './shell.mjs';
import { pageCall, pageQueries, signInByPhone } from './signed_in.mjs';

export function programPerTest() {
  let backend;
  let shell = null;
  before(async () => {
    backend = await startDevBackend();
  });
  afterEach(async () => {
    await shell?.stop();
    shell = null;
  });
  after(() => backend?.stop());

  /** A program with a keyring on `home`, not signed in; the test's program before it is stopped (its home kept when reused). */
  async function launch({ home = makeHome() } = {}) {
    await shell?.stop({ keepHome: shell.home === home });
    shell = null;
    shell = await startShell({ home, keyring: true });
    return shell;
  }

  return {
    /** The test's program now running, if any. */
    get shell() {
      return shell;
    },
    launch,
    /**
     * The backend reset to its seed (unless `reset` is false) and `prepare` run against it, then a program
     * signed in by the phone's QR scan (as `accountId` when given, else the demo agent).
     */
    async start({ home, prepare, accountId, reset = true } = {}) {
      if (reset) await control('reset', {});
      await prepare?.();
      await signInByPhone(await launch({ home }), { accountId });
      const page = pageCall(shell);
      return { shell, page, q: pageQueries(page) };
    },
  };
}
