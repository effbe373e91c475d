// The team administration panel in the real program: opened from the team drawer's "開啟團隊首頁", and one
// of its tabs chosen as a person does (from the strip, or from "全部頁籤" when the strip has no room for it).
import { waitFor } from './shell.mjs';
import { roomsReady } from './signed_in.mjs';

export const PANEL = '[data-testid="tenant-management"]';

/**
 * Clicks what is on screen once it holds still: the drawer's overlay still fading out ("click intercepted")
 * or a list drawn anew between finding a row and clicking it ("stale element") is clicked again, as a
 * person would once the screen settles.
 */
export async function clickSettled(shell, selector) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await shell.session.click(selector);
    } catch (error) {
      if (attempt >= 10 || !/click intercepted|stale element/.test(error.message)) throw error;
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
  }
}

export async function openAdministration(shell, q) {
  await roomsReady(shell);
  await shell.session.click('[data-testid="sidebar-team"]');
  await waitFor(() => q.has('[data-testid="drawer-open-team-home"]'), 'the team panel');
  await shell.session.click('[data-testid="drawer-open-team-home"]');
  try {
    await waitFor(() => q.has(PANEL), 'the administration panel', 30000);
  } catch (error) {
    const state = await shell.evaluate('return [...document.querySelectorAll("[data-testid^=chat-window-],[data-testid=right-panel],[data-testid^=right-panel-own]")].map((e) => e.dataset.testid + ":" + (e.dataset.activeTab ?? "") + ":" + (e.dataset.active ?? "")).join(" | ");');
    throw new Error(`${error.message}; on screen: ${state.value}`);
  }
}

/** Chooses the tab `id` (whose label is `label`) once the owner's tabs are there. */
export async function openAdminTab(shell, page, id, label) {
  const tab = `[data-testid="tenant-management-tab-${id}"]`;
  const overflow = '[data-testid="tenant-management-tabs-overflow"]';
  await waitFor(() => page('return document.querySelector(args[0]) !== null || document.querySelector(args[1]) !== null;', [tab, overflow]), `the ${id} tab or the tab overflow`);
  if (await page('return document.querySelector(args[0]) !== null;', [tab])) {
    await clickSettled(shell, tab);
  } else {
    await clickSettled(shell, overflow);
    const find = 'return [...document.querySelectorAll(\'[role="menuitem"]\')].findIndex((e) => e.textContent.trim() === args[0]);';
    await waitFor(async () => (await page(find, [label])) >= 0, `"${label}" in the tab overflow`);
    const item = `[role="menu"] [role="menuitem"]:nth-child(${(await page(find, [label])) + 1})`;
    await clickSettled(shell, item);
  }
  await waitFor(async () => (await page('return document.querySelector(args[0])?.dataset.activeTab;', [PANEL])) === id, `the ${id} tab shown`);
}
