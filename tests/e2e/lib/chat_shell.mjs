// A shell signed in to a fresh development backend with the messages page loaded, and the page calls the
// chat-window tests share: run code beside the chat store, look for elements, open a room's window.
import assert from 'node:assert/strict';
import { control, startDevBackend } from './dev_backend.mjs';
import { roomsReady, signInByPhone } from './signed_in.mjs';
import { makeHome, startShell, waitFor } from './shell.mjs';

/** Page code: whether the element drawn at the centre of the first match of `args[0]` belongs to it (null when
 * there is none), that is whether it lies on top of whatever else the page shows there. */
export const OWNS_ITS_CENTRE = `
  const box = document.querySelector(args[0]);
  if (!box) return null;
  const r = box.getBoundingClientRect();
  const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return box.contains(top);`;

/**
 * `prepare` runs on the reset backend before the shell starts; `home` replaces the fresh one. `keyring` gives
 * the shell a Secret Service, so no keyring prompt takes the pointer and keyboard from tests that click with
 * the real pointer. `language` is the interface language chosen on the login page before signing in; `env`
 * adds to the shell's environment (another display).
 */
export async function startChatShell({ prepare, home, keyring = false, language, env } = {}) {
  const backend = await startDevBackend();
  await control('reset', {});
  await prepare?.();
  const shell = await startShell({ home: home ?? makeHome(), keyring, env });
  if (language) {
    await shell.useWindow('main');
    await waitFor(async () => (await shell.evaluate('return document.querySelector(\'[data-testid="login-qr"]\') !== null;')).value, 'the login page');
    const before = (await control('phone')).last?.qr;
    await shell.evaluate('localStorage.setItem("app-locale", args[0]); location.reload(); return true;', [language]);
    await waitFor(async () => (await control('phone')).last?.qr !== before, 'the login page again');
  }
  const page = async (body, args = []) => {
    const answer = await shell.evaluate(`const s = () => window.__kovaAutomation.chatStore().getState(); ${body}`, args);
    assert.equal(answer.rejected, undefined, answer.rejected);
    return answer.value;
  };
  const has = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  const textOf = (selector) => page('return document.querySelector(args[0])?.textContent ?? null;', [selector]);
  const windowOf = (roomId) => `[data-testid="chat-window-${roomId}"]`;
  const openWindow = async (roomId) => {
    await page('await s().openWindow(args[0]); s().setActiveWindow(args[0]);', [roomId]);
    await waitFor(() => has(windowOf(roomId)), `the window of ${roomId}`);
  };
  await signInByPhone(shell);
  await roomsReady(shell);
  return {
    shell, page, has, textOf, windowOf, openWindow,
    async stop() {
      await shell.stop();
      await backend.stop();
    },
  };
}
