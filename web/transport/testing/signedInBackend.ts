// The development backend with a signed-in session, for tests of the transport and what uploads through
// it: started once per file, reset and given a fresh token before each test, with the token check and
// the forced logout wired as the application wires them.
import { afterAll, beforeAll, beforeEach } from 'vitest';
import { appConfig } from '../appConfig';
import { installAuthSnapshotSource } from '../authSnapshot';
import { checkToken } from '../checkToken';
import { installForceLogoutHandler, registerTokenChecker } from '../tokenGuard';
import { startFakeBackend, type FakeBackend } from './fakeBackend';

export interface SignedInBackend {
  backend: FakeBackend;
  /** The session's token of the running test. */
  token: string;
}

/** Registers the set-up; `apiBaseSuffix` follows the backend's address in the API base (trailing slashes). */
export function withSignedInBackend(tokenPrefix: string, { apiBaseSuffix = '/' } = {}): SignedInBackend {
  const session = { token: '' } as SignedInBackend;
  beforeAll(async () => {
    session.backend = await startFakeBackend();
    const { url } = session.backend;
    Object.assign(appConfig, { apiBaseUrl: `${url}${apiBaseSuffix}`, bffBaseUrl: `${url}/graphql`, socketUrl: `${url}/kova` });
    registerTokenChecker(checkToken);
    installForceLogoutHandler(() => undefined);
  });
  afterAll(async () => {
    registerTokenChecker(null);
    installForceLogoutHandler(null);
    installAuthSnapshotSource(null);
    await session.backend?.stop();
  });
  beforeEach(async () => {
    await session.backend.control('reset', {});
    session.token = `${tokenPrefix}-${Math.random()}`;
    await session.backend.control('tokens', { token: session.token });
    installAuthSnapshotSource(() => ({ isAuthenticated: true, token: session.token }));
  });
  return session;
}
