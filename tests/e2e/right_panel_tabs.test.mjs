// The right panel's tab strip at its narrowest (the smallest main window with a panel open), in every
// interface language, with mini-app tabs open beside the own and filter tabs: each tab is either shown
// whole in the strip or listed in "all tabs"; one chosen from that list opens and comes into the strip; a
// mini-app closes from that list too.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startChatShell } from './lib/chat_shell.mjs';
import { clickWhenUncovered, waitFor } from './lib/shell.mjs';
import { openTeamPanel } from './lib/team_home.mjs';
import { findWindow } from './lib/x11.mjs';

const ROOM = 'room-svc-1';
const APPS = ['nubo-customer-card', 'nubo-order-lookup', 'nubo-sdk-playground'];
const OWN_AND_FILTERS = ['customer', 'filter:photo', 'filter:video', 'filter:link', 'filter:file', 'filter:todo'];
const NARROWEST = 360;

// The strip's tabs as shown: whole when neither the tab nor its label is cut (its text fits its box) and the
// tab lies inside the strip, left of the overflow button when there is one.
const SHOWN = `
  const strip = document.querySelector(args[0]);
  if (!strip) return null;
  const stripBox = strip.getBoundingClientRect();
  const overflow = strip.querySelector('[data-testid="right-panel-tabs-overflow"]');
  const end = overflow ? overflow.getBoundingClientRect().left : stripBox.right;
  return [...strip.querySelectorAll('[role="tab"]')].map((tab) => {
    const box = tab.parentElement.getBoundingClientRect();
    const fits = [tab, ...tab.querySelectorAll('span')].every((el) => el.scrollWidth <= el.clientWidth);
    return { id: tab.dataset.testid.slice('right-panel-tab-'.length), whole: fits && box.left >= stripBox.left - 0.5 && box.right <= end + 0.5 };
  });`;

describe('the right panel\'s tabs at its narrowest width', () => {
  let chat;
  let shell;
  let page;
  let has;

  const inWindow = (selector) => `[data-testid="chat-window-${ROOM}"] ${selector}`;
  const strip = inWindow('[data-testid="right-panel-tabs"]');
  const overflowButton = inWindow('[data-testid="right-panel-tabs-overflow"]');
  const overflowItem = (id) => `[data-testid="right-panel-tabs-overflow-item"][data-tab-id="${id}"]`;
  const activeTab = () => page('return document.querySelector(args[0])?.dataset.activeTab;', [inWindow('[data-testid="right-panel"]')]);
  const menuOpen = () => has('[data-testid="right-panel-tabs-overflow-item"]');
  const openMenu = async () => {
    await clickWhenUncovered(shell, overflowButton);
    await waitFor(menuOpen, 'the "all tabs" menu');
  };
  const closeMenu = async () => {
    await shell.session.sendKeys('[data-testid="right-panel-tabs-overflow-item"]', '\uE00C');
    await waitFor(async () => !(await menuOpen()), 'the "all tabs" menu closed');
  };
  /** The tabs shown whole, those shown cut, and those listed in "all tabs". */
  const lookAtTabs = async () => {
    const shown = await page(SHOWN, [strip]);
    let listed = [];
    if (await has(overflowButton)) {
      await openMenu();
      listed = await page('return [...document.querySelectorAll(\'[data-testid="right-panel-tabs-overflow-item"]\')].map((e) => e.dataset.tabId);');
      await closeMenu();
    }
    return { whole: shown.filter((t) => t.whole).map((t) => t.id), cut: shown.filter((t) => !t.whole).map((t) => t.id), listed };
  };
  const openApp = async (id) => {
    const button = inWindow(`[data-testid="chat-window-mini-app"][data-app-id="${id}"]`);
    if (await has(button)) {
      await clickWhenUncovered(shell, button);
    } else {
      await clickWhenUncovered(shell, inWindow('[data-testid="chat-window-mini-app-more"]'));
      await clickWhenUncovered(shell, `[data-testid="chat-window-mini-app-item"][data-app-id="${id}"]`);
    }
    await waitFor(async () => (await activeTab()) === `app:${id}`, `${id}'s tab shown`);
  };
  const setLanguage = async (language) => {
    await openTeamPanel(shell);
    await clickWhenUncovered(shell, '[data-testid="desktop-settings-entry"]');
    await waitFor(() => has('[data-testid="desktop-settings-modal"] select'), 'the settings dialog');
    await page(`const select = document.querySelector('[data-testid="desktop-settings-modal"] select');
      select.value = args[0];
      select.dispatchEvent(new Event('change', { bubbles: true }));
      return true;`, [language]);
    await waitFor(async () => (await page('return document.documentElement.lang;')) === language, `the ${language} interface`);
    await clickWhenUncovered(shell, '[data-testid="desktop-settings-close"]');
    await waitFor(async () => !(await has('[data-testid="desktop-settings-modal"]')), 'the settings closed');
    await clickWhenUncovered(shell, '[data-testid="drawer-close"]');
    await waitFor(async () => !(await has('[data-testid="drawer"]')), 'the drawer closed');
  };

  before(async () => {
    chat = await startChatShell({ keyring: true });
    ({ shell, page, has } = chat);
    await chat.openWindow(ROOM);
    await clickWhenUncovered(shell, inWindow('[data-testid="chat-window-panel-toggle"]'));
    await waitFor(() => has(strip), 'the right panel');
    for (const id of APPS) await openApp(id);
    // The smallest main window that holds a right panel leaves the panel its least width.
    execFileSync('xdotool', ['windowsize', '--sync', findWindow(shell.pid, 'KovaDesktop').id, '1256', '800']);
    await waitFor(async () => (await page('return document.querySelector(args[0]).getBoundingClientRect().width;', [inWindow('[data-testid="chat-window-panel"]')])) <= NARROWEST, `the panel at ${NARROWEST} px at most`);
  });
  after(() => chat?.stop());

  for (const language of ['en', 'zh-CN', 'zh-TW']) {
    it(`${language}: every tab is whole in the strip or listed in "all tabs", and one chosen from the list opens`, async () => {
      await setLanguage(language);
      const every = [...OWN_AND_FILTERS, ...APPS.map((id) => `app:${id}`)];
      // The strip lays itself out again for the new labels: wait until it holds nothing cut.
      let tabs = null;
      await waitFor(async () => {
        tabs = await lookAtTabs();
        return tabs.cut.length === 0 && tabs.whole.length + tabs.listed.length === every.length;
      }, 'the strip laid out', 20000).catch((error) => {
        if (!tabs) throw error;
      });
      assert.deepEqual(tabs.cut, [], 'tabs cut off');
      assert.deepEqual([...tabs.whole, ...tabs.listed].sort(), [...every].sort(), 'each tab once, in the strip or the list');
      assert.ok(tabs.listed.length > 0, 'at this width some tabs are in the list');
      assert.ok(tabs.whole.includes(await activeTab()), 'the shown tab is in the strip');

      const chosen = tabs.listed.at(-1);
      await openMenu();
      await clickWhenUncovered(shell, overflowItem(chosen));
      await waitFor(async () => (await activeTab()) === chosen, `${chosen} shown`);
      await waitFor(async () => (await page(SHOWN, [strip])).some((t) => t.id === chosen && t.whole), `${chosen} brought whole into the strip`);
      const again = await lookAtTabs();
      assert.deepEqual(again.cut, []);
      assert.deepEqual([...again.whole, ...again.listed].sort(), [...every].sort());
    });
  }

  it('closes a mini-app from "all tabs" without showing it first', async () => {
    await chat.chooseTab(ROOM, 'customer');
    const { listed } = await lookAtTabs();
    const app = listed.find((id) => id.startsWith('app:'));
    assert.ok(app, `a mini-app in the list: ${listed}`);
    await openMenu();
    await clickWhenUncovered(shell, `[data-testid="right-panel-tabs-overflow-close"][data-tab-id="${app}"]`);
    await waitFor(async () => {
      const now = await lookAtTabs();
      return ![...now.whole, ...now.listed].includes(app);
    }, `${app} closed`);
    assert.equal(await activeTab(), 'customer', 'the shown tab stays');
  });
});
