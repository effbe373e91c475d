// A shell signed in to a fresh development backend with the messages page loaded, and the page calls the
// chat-window tests share: run code beside the chat store, look for elements, open a room's window.
import assert from 'node:assert/strict';
import { control, startDevBackend } from './dev_backend.mjs';
import { pageCall, pageQueries, roomsReady, signInByPhone } from './signed_in.mjs';
import { clickWhenUncovered, makeHome, startShell, waitFor } from './shell.mjs';

/** Page code: whether the element drawn at the centre of the first match of `args[0]` belongs to it (null when
 * there is none), that is whether it lies on top of whatever else the page shows there. */
export const OWNS_ITS_CENTRE = `
  const box = document.querySelector(args[0]);
  if (!box) return null;
  const r = box.getBoundingClientRect();
  const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return box.contains(top);`;

/** Shows the right-panel tab `tabId` of the room's window as a person does: from the strip, or from "全部頁籤" when the strip has no room for it. */
export async function chooseRightPanelTab(shell, roomId, tabId) {
  const page = pageCall(shell);
  const { has } = pageQueries(page);
  const inWindow = (selector) => `[data-testid="chat-window-${roomId}"] ${selector}`;
  const tab = inWindow(`[data-testid="right-panel-tab-${tabId}"]`);
  const overflow = inWindow('[data-testid="right-panel-tabs-overflow"]');
  await waitFor(async () => (await has(tab)) || (await has(overflow)), `the ${tabId} tab or the tab overflow`);
  if (await has(tab)) {
    await clickWhenUncovered(shell, tab);
  } else {
    await clickWhenUncovered(shell, overflow);
    await clickWhenUncovered(shell, `[data-testid="right-panel-tabs-overflow-item"][data-tab-id="${tabId}"]`);
  }
  await waitFor(async () => (await page('return document.querySelector(args[0])?.dataset.activeTab;', [inWindow('[data-testid="right-panel"]')])) === tabId, `the ${tabId} tab shown`);
}

/**
 * `prepare` runs on the reset backend before the shell starts; `home` replaces the fresh one. `keyring` gives
 * the shell a Secret Service, so no keyring prompt takes the pointer and keyboard from tests that click with
 * the real pointer. `language` is the interface language chosen on the login page before signing in; `env`
 * adds to the shell's environment (another display); `accountId` signs in as that account (else the demo agent).
 */
export async function startChatShell({ prepare, home, keyring = false, language, env, accountId } = {}) {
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
  const chooseTab = (roomId, tabId) => chooseRightPanelTab(shell, roomId, tabId);
  await signInByPhone(shell, { accountId });
  await roomsReady(shell);
  return {
    shell, page, has, textOf, windowOf, openWindow, chooseTab,
    async stop() {
      await shell.stop();
      await backend.stop();
    },
  };
}
