// The team's home in the real program, opened as a person opens it: the team panel from the sidebar, then
// its "team home" button; the panel has slid away before anything else is clicked.
import { waitFor } from './shell.mjs';
import { pageCall, pageQueries, roomsReady } from './signed_in.mjs';

export const ADMIN_PANEL = '[data-testid="tenant-management"]';

/** Clicks as a person does who waits for a passing toast or a closing panel to leave the spot. */
export const clickWhenUncovered = (shell, selector) =>
  waitFor(() => shell.session.click(selector).then(() => true, () => false), `${selector} clicked`);

export async function openTeamHome(shell) {
  const q = pageQueries(pageCall(shell));
  await roomsReady(shell);
  await waitFor(() => q.has('[data-testid="sidebar"][data-status="ready"]'), 'the sidebar');
  if (!(await q.has('[data-testid="drawer"]'))) await clickWhenUncovered(shell, '[data-testid="sidebar-team"]');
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
