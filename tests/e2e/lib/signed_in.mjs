// A shell signed in to the development backend as its demo agent: the phone agrees to the QR login, the
// workspace shows and the socket is logged in. Also the page call that answers the value or throws.
import { control } from './dev_backend.mjs';
import { waitFor } from './shell.mjs';

const shows = async (shell, selector) => (await shell.evaluate('return document.querySelector(args[0]) !== null;', [selector])).value;

export async function signInByPhone(shell) {
  await shell.useWindow('main');
  await waitFor(() => shows(shell, '[data-testid="login-qr"]'), 'the login page');
  const onceToken = (await control('phone')).last.qr;
  await control('phone', { action: 'Scan', onceToken });
  await control('phone', { action: 'Agree', onceToken });
  await waitFor(() => shows(shell, '[data-testid="workspace"]'), 'the workspace', 60000);
  await waitFor(async () => (await control('socket')).some((e) => e.kind === 'login' && e.accepted), 'the socket login');
}

/** Runs `body` in the page; answers its value, or throws the page's rejection. */
export function pageCall(shell) {
  return async (body, args = []) => {
    const answer = await shell.evaluate(body, args);
    if ('rejected' in answer) throw new Error(answer.rejected);
    return answer.value;
  };
}
