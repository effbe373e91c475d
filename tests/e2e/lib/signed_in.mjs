// A shell signed in to the development backend as its demo agent: the phone agrees to the QR login, the
// workspace shows and the socket is logged in. Also the page call that answers the value or throws,
// and the usual start of a signed-in test: a fresh backend, a shell, the sign-in.
import { control, startDevBackend } from './dev_backend.mjs';
import { startShell, waitFor } from './shell.mjs';

const shows = async (shell, selector) => (await shell.evaluate('return document.querySelector(args[0]) !== null;', [selector])).value;

/** Signs in by the phone's QR scan, as `accountId` when given (else the demo agent). */
export async function signInByPhone(shell, { accountId } = {}) {
  await shell.useWindow('main');
  await waitFor(() => shows(shell, '[data-testid="login-qr"]'), 'the login page');
  const onceToken = (await control('phone')).last.qr;
  await control('phone', { action: 'Scan', onceToken });
  await control('phone', { action: 'Agree', onceToken, ...(accountId && { accountId }) });
  await waitFor(() => shows(shell, '[data-testid="workspace"]'), 'the workspace', 60000);
  await waitFor(async () => (await control('socket')).some((e) => e.kind === 'login' && e.accepted), 'the socket login');
}

/**
 * A shell on `home` (with a keyring), signed in: by the phone's QR scan the first time, else through the
 * remembered login (the backend's phone set to agree at once), with the messages page loaded.
 */
export async function startSignedInOn(home, { first }) {
  const shell = await startShell({ home, keyring: true });
  await shell.useWindow('main');
  if (first) {
    await signInByPhone(shell);
  } else {
    await waitFor(() => shows(shell, '[data-testid="remembered-login"]'), 'the remembered login');
    await shell.session.click('[data-testid="remembered-login"] button');
    await waitFor(() => shows(shell, '[data-testid="workspace"]'), 'the workspace', 60000);
  }
  await waitFor(() => shows(shell, '[data-testid="messages-view"]'), 'the messages page', 60000);
  return shell;
}

/**
 * The messages page has loaded its rooms and taken the requests of the sign-in itself (the team chat a
 * team opens by itself stays in the address until it shows): a window opened before then would be
 * replaced by that team chat.
 */
export async function roomsReady(shell) {
  const value = async (body) => (await shell.evaluate(body)).value;
  await waitFor(() => shows(shell, '[data-testid="messages-view"]'), 'the messages page', 60000);
  await waitFor(async () => (await value('return window.__kovaAutomation?.chatStore?.().getState().status;')) === 'success', 'the rooms loaded', 60000);
  await waitFor(async () => !(await value('return location.hash.includes("?");')), 'the sign-in\'s own requests taken');
}

/** After a restart with a kept login: the remembered account is chosen and the phone agrees. */
export async function signInRemembered(shell) {
  await shell.useWindow('main');
  await waitFor(() => shows(shell, '[data-testid="remembered-login"]'), 'the remembered login');
  await shell.session.click('[data-testid="remembered-login"] button');
  await waitFor(async () => (await control('phone')).onceTokens.some((t) => t.kind === 'remember' && !t.consumed), 'the remembered login asked');
  await control('phone', { kind: 'remember', action: 'Agree' });
}

/** Runs `body` in the page; answers its value, or throws the page's rejection. */
export function pageCall(shell) {
  return async (body, args = []) => {
    const answer = await shell.evaluate(body, args);
    if ('rejected' in answer) throw new Error(answer.rejected);
    return answer.value;
  };
}

/** Small questions about the page: whether a selector matches, its text, a click on it. */
export function pageQueries(page) {
  return {
    has: (selector) => page('return document.querySelector(args[0]) !== null;', [selector]),
    text: (selector) => page('return document.querySelector(args[0])?.textContent ?? null;', [selector]),
    click: (selector) => page('document.querySelector(args[0]).click(); return true;', [selector]),
  };
}

/**
 * A development backend reset to its seed, `prepare` run against it (control calls that set the
 * scene), then a shell with a keyring signed in to it (on `home` when given). `stop` ends both, also after a failed start.
 */
export async function startSignedIn({ prepare, home } = {}) {
  const backend = await startDevBackend();
  let shell;
  const stop = async () => {
    await shell?.stop();
    await backend.stop();
  };
  try {
    await control('reset', {});
    await prepare?.();
    shell = await startShell({ home, keyring: true });
    await signInByPhone(shell);
  } catch (error) {
    await stop();
    throw error;
  }
  const page = pageCall(shell);
  return { backend, shell, page, ...pageQueries(page), stop };
}
