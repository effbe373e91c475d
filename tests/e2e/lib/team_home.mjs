// The team panel and the team's home in the real program, opened as a person opens them: the team panel
// from the sidebar, clicked in once it has slid in; then its "team home" button; the panel has slid away
// before anything else is clicked.
import { clickWhenUncovered, waitFor } from './shell.mjs';
import { pageCall, pageQueries, roomsReady } from './signed_in.mjs';

export const ADMIN_PANEL = '[data-testid="tenant-management"]';

/** The team panel open (from the sidebar unless it is) and at rest against the window's left edge: a click while it slides in lands beside its target. */
export async function openTeamPanel(shell) {
  const page = pageCall(shell);
  const q = pageQueries(page);
  await waitFor(() => q.has('[data-testid="sidebar"][data-status="ready"]'), 'the sidebar');
  if (!(await q.has('[data-testid="drawer"]'))) await clickWhenUncovered(shell, '[data-testid="sidebar-team"]');
  await waitFor(() => q.has('[data-testid="drawer"]'), 'the team panel');
  let last = null;
  await waitFor(async () => {
    const now = await page('const r = document.querySelector(\'[data-testid="drawer"]\')?.getBoundingClientRect(); return r ? JSON.stringify([r.x, r.y, r.width]) : null;');
    const still = now !== null && now === last && JSON.parse(now)[0] === 0;
    last = now;
    return still;
  }, 'the team panel at rest');
}

export async function openTeamHome(shell) {
  const q = pageQueries(pageCall(shell));
  await roomsReady(shell);
  await openTeamPanel(shell);
  await waitFor(() => q.has('[data-testid="drawer-open-team-home"]'), 'the team panel');
  await clickWhenUncovered(shell, '[data-testid="drawer-open-team-home"]');
  await waitFor(async () => !(await q.has('[data-testid="drawer"]')), 'the team panel closed');
  try {
    await waitFor(() => q.has(ADMIN_PANEL), 'the administration panel', 30000);
  } catch (error) {
    const state = await shell.evaluate('return [...document.querySelectorAll("[data-testid^=chat-window-],[data-testid=right-panel],[data-testid^=right-panel-own]")].map((e) => e.dataset.testid + ":" + (e.dataset.activeTab ?? "") + ":" + (e.dataset.active ?? "")).join(" | ");');
    throw new Error(`${error.message}; on screen: ${state.value}`);
  }
}

/** Chooses the administration tab `id` (labelled `label`): from the strip, or from "全部頁籤" when the strip has no room for it. */
export async function openAdminTab(shell, id, label) {
  const page = pageCall(shell);
  const tab = `[data-testid="tenant-management-tab-${id}"]`;
  const overflow = '[data-testid="tenant-management-tabs-overflow"]';
  await waitFor(() => page('return document.querySelector(args[0]) !== null || document.querySelector(args[1]) !== null;', [tab, overflow]), `the ${id} tab or the tab overflow`);
  if (await page('return document.querySelector(args[0]) !== null;', [tab])) {
    await clickWhenUncovered(shell, tab);
  } else {
    await clickWhenUncovered(shell, overflow);
    const item = `[data-testid="tenant-management-tabs-overflow-item"][data-tab-id="${id}"]`;
    await waitFor(async () => (await page('return document.querySelector(args[0])?.textContent.trim();', [item])) === label, `"${label}" in the tab overflow`);
    await clickWhenUncovered(shell, item);
  }
  await waitFor(async () => (await page('return document.querySelector(args[0])?.dataset.activeTab;', [ADMIN_PANEL])) === id, `the ${id} tab shown`);
}
