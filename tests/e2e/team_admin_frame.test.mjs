// The team room's panel around the team's administration in the real program against the development backend:
// the room's profile mini-app joins the administration tabs (chosen, shown in its frame, closed back to the
// home tab), and the button that narrows and widens the panel keeps its choice per team on this device, so the
// panel opens at it again.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { control } from './lib/dev_backend.mjs';
import { programPerTest } from './lib/program_per_test.mjs';
import { clickWhenUncovered, waitFor } from './lib/shell.mjs';
import { ADMIN_PANEL, openTeamHome } from './lib/team_home.mjs';
import { findWindow } from './lib/x11.mjs';

const TEAM = 'tenant-demo-1';
const APP = 'nubo-team-card';
const PANEL = '[data-testid="chat-window-panel"]';
const WIDTH_BUTTON = '[data-testid="tenant-management-panel-width"]';

describe('team administration frame', () => {
  const program = programPerTest();

  it('lists the team room\'s profile mini-app among the tabs, shows it, and closes it back to the home tab', async () => {
    // The team publishes a profile mini-app for team rooms (the seeded one is for customers' rooms only).
    const prepare = () => control('nubo-app', { tenantId: TEAM, from: 'nubo-profile-card', id: APP, fields: { displayName: '團隊名片', roomType: ['ServiceMember'] } });
    const { shell, page, q } = await program.start({ prepare });
    const click = (selector) => clickWhenUncovered(shell, selector);
    await openTeamHome(shell);
    const activeTab = () => page('return document.querySelector(args[0])?.dataset.activeTab;', [ADMIN_PANEL]);

    const tab = `[data-testid="tenant-management-tab-nubo-${APP}"]`;
    const overflow = '[data-testid="tenant-management-tabs-overflow"]';
    await waitFor(async () => (await q.has(tab)) || (await q.has(overflow)), 'the mini-app tab or the tab overflow');
    if (await q.has(tab)) {
      assert.equal(await q.text(tab), '團隊名片');
      await click(tab);
    } else {
      // The strip had no room for it: it is offered under "全部頁籤".
      await click(overflow);
      const item = `[data-testid="tenant-management-tabs-overflow-item"][data-tab-id="nubo:${APP}"]`;
      await waitFor(async () => (await q.text(item)) === '團隊名片', 'the mini-app in the tab overflow');
      await click(item);
    }
    await waitFor(async () => (await activeTab()) === `nubo:${APP}`, 'the mini-app tab shown');
    await waitFor(() => q.has(`${ADMIN_PANEL} [data-testid="nubo-frame-host"][data-app-id="${APP}"] [data-testid="nubo-frame"]`), 'the mini-app\'s page in the panel');
    assert.equal(await q.has('[data-testid="tenant-settings-tab"]'), false, 'the home tab\'s page gave way');

    await click(`[data-testid="tenant-management-tab-nubo-close-${APP}"]`);
    await waitFor(async () => (await activeTab()) === 'settings', 'the home tab again');
    await waitFor(() => q.has('[data-testid="tenant-settings-tab"]'), 'the home tab\'s page');
    assert.equal(await q.has(tab), false, 'the closed mini-app left the strip');
    assert.equal(await q.has(`[data-testid="nubo-frame-host"][data-app-id="${APP}"]`), false, 'and its page');
  });

  it('narrows and widens the panel, keeping the choice for the team so the panel opens at it again', async () => {
    const { shell, page, q } = await program.start();
    const click = (selector) => clickWhenUncovered(shell, selector);
    // A window wide enough that half of the chat window leaves its messages their least width: in a narrower
    // one both widths come to that same limit.
    execFileSync('xdotool', ['windowsize', '--sync', findWindow(shell.pid, 'KovaDesktop').id, '1900', '1000']);
    await openTeamHome(shell);
    // The panel's share of its chat window, and the choice kept for the team on this device.
    const share = () => page('const p = document.querySelector(args[0]); return p ? p.getBoundingClientRect().width / p.parentElement.getBoundingClientRect().width : null;', [PANEL]);
    const kept = async () => JSON.parse((await page('return localStorage.getItem(args[0]);', [`tenant-settings-${TEAM}`])) ?? '{}').chatRightPanelWidth;
    const button = async () => page('const b = document.querySelector(args[0]); return b && [b.dataset.preference, b.getAttribute("aria-label"), b.title].join("|");', [WIDTH_BUTTON]);

    // Without a choice the team room's panel takes the widest share.
    await waitFor(async () => (await button()) === 'large|縮小右欄|縮小右欄', 'the button offering to narrow');
    await waitFor(async () => (await share()) > 0.58, 'the panel wide at first');
    assert.equal(await kept(), undefined);

    await click(WIDTH_BUTTON);
    await waitFor(async () => (await button()) === 'medium|放大右欄|放大右欄', 'the button offering to widen');
    await waitFor(async () => Math.abs((await share()) - 0.5) < 0.03, 'the panel half its window');
    assert.equal(await kept(), 'medium');

    // Another page, then the team home again: a new chat window opens its panel at the kept width.
    await click('[data-testid="sidebar-nav-customers"]');
    await waitFor(async () => !(await q.has(PANEL)), 'the chat windows gone with the messages page');
    await click('[data-testid="sidebar-nav-messages"]');
    await openTeamHome(shell);
    await waitFor(async () => (await button()) === 'medium|放大右欄|放大右欄', 'the panel again, still offering to widen');
    await waitFor(async () => Math.abs((await share()) - 0.5) < 0.03, 'the panel half its window again');

    await click(WIDTH_BUTTON);
    await waitFor(async () => (await button()) === 'large|縮小右欄|縮小右欄', 'the button offering to narrow again');
    await waitFor(async () => (await share()) > 0.58, 'the panel wide again');
    assert.equal(await kept(), 'large');
  });
});
