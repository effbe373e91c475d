// A chat window's mini-apps in child webviews outlive a trip to another view: the agent goes to the customers
// and comes back to the same pages, not loaded again, in every place a room shows an app (its embed panel,
// its customer profile's app tab) and with what the page started: an app that keeps its close is still asked
// before its tab closes. Read from the X server (the page on its placeholder) and from the page itself.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { catalogueItem, childHost, childLabel, childWebviewScreen, SDK_STARTED, startCatalogueRoom, YELLOW } from './lib/child_webview_screen.mjs';
import { startLoopbackMiniApp } from './lib/loopback_miniapp.mjs';
import { waitFor } from './lib/shell.mjs';

const EMBED = 'loopback-embed';
const PROFILE = 'loopback-profile';
const KEEPER = 'loopback-keeper';

describe('a chat window\'s mini-apps across a trip to another view', () => {
  const apps = {};
  let chat;

  before(async () => {
    for (const id of [EMBED, PROFILE, KEEPER]) apps[id] = await startLoopbackMiniApp(id);
    chat = await startCatalogueRoom([
      catalogueItem(EMBED, apps[EMBED].url, { displayName: 'Embedded', displayLocation: 'Embed' }),
      catalogueItem(PROFILE, apps[PROFILE].url, { displayName: 'Profile card', displayLocation: 'CustomerProfile' }),
      catalogueItem(KEEPER, apps[KEEPER].url, { displayName: 'Keeper', preventDefaultClose: true }),
    ]);
  });
  after(async () => {
    await chat?.stop();
    for (const app of Object.values(apps)) await app.stop();
  });

  const inWindow = (selector) => chat.inWindow(selector);
  const screenOf = (id) => childWebviewScreen({ shell: chat.shell, page: chat.page, selector: childHost(id), label: childLabel(id), colour: YELLOW });
  const click = (selector) => chat.shell.session.click(selector);

  /** Marks the app's page, goes to the customers and back; `back` waits for the window's return. The page on
   * its placeholder afterwards is the very page marked, not painted again. */
  async function awayAndBack(id, back) {
    const screen = screenOf(id);
    await waitFor(() => chat.has(`${childHost(id)}[data-state="ready"]`), `${id} ready`);
    await waitFor(screen.onBox, `${id} on its placeholder`);
    assert.deepEqual(await apps[id].run(`${SDK_STARTED} window.__mark = ${JSON.stringify(id)}; return window.__mark;`), { value: id });
    const painted = apps[id].painted.length;
    await click('[data-testid="sidebar-nav-customers"]');
    await waitFor(async () => !(await chat.has(childHost(id))), 'the customers view');
    await waitFor(async () => (await chat.shell.invoke('plugin:webview|webview_position', { label: childLabel(id) })).value?.visible !== true, `${id} off the screen`);
    await click('[data-testid="sidebar-nav-messages"]');
    await back();
    await waitFor(() => chat.has(`${childHost(id)}[data-state="ready"]`), `${id} ready again`);
    await waitFor(screen.onBox, `${id} back on its placeholder`);
    assert.deepEqual(await apps[id].run('return window.__mark ?? null;'), { value: id }, 'the same page, not loaded again');
    assert.equal(apps[id].painted.length, painted, 'no new page painted');
  }

  it('comes back with the embed panel open on its app, the page as it was', async () => {
    const panel = inWindow('[data-testid="chat-window-embed-panel"]');
    await waitFor(() => chat.has(inWindow('[data-testid="chat-window-embed-toggle"]')), 'the embed toggle');
    await click(inWindow('[data-testid="chat-window-embed-toggle"]'));
    await waitFor(() => chat.has(`${panel} ${childHost(EMBED)}`), 'the embedded app');
    await awayAndBack(EMBED, () => waitFor(() => chat.has(`${panel} ${childHost(EMBED)}`), 'the embed panel open again on its app'));
    // Toggled closed, it goes for good.
    await click(inWindow('[data-testid="chat-window-embed-toggle"]'));
    await waitFor(async () => !(await chat.children()).includes(childLabel(EMBED)), 'the embedded app closed');
  });

  it('comes back with the customer profile on its app\'s tab, the page as it was', async () => {
    const appTab = inWindow(`[data-testid="crm-customer-detail-tab-extra:nubo:${PROFILE}"]`);
    await click(inWindow('[data-testid="chat-window-panel-toggle"]'));
    await waitFor(() => chat.has(appTab), 'the profile\'s app tab');
    await click(appTab);
    await awayAndBack(PROFILE, () => waitFor(() => chat.has(inWindow(`[data-testid="crm-customer-profile"] ${childHost(PROFILE)}`)), 'the profile back on its app'));
    // Another tab of the profile chosen, the app goes.
    await click(inWindow('[data-testid="crm-customer-detail-tab-details"]'));
    await waitFor(async () => !(await chat.children()).includes(childLabel(PROFILE)), 'the profile\'s app closed');
  });

  it('an app that keeps its close is still asked after the trip, and goes once it agrees', async () => {
    const tabClose = inWindow(`[data-testid="right-panel-tab-app:${KEEPER}-close"]`);
    await chat.openFromHeader(KEEPER);
    await waitFor(() => chat.has(`${childHost(KEEPER)}[data-state="ready"]`), 'the keeper ready');
    const setUp = await apps[KEEPER].run(`${SDK_STARTED}
      window.__asked = 0;
      window.__stay = true;
      NuboJS.onCloseWindow = (cancel) => { window.__asked += 1; cancel(window.__stay); };
      return NuboJS._initSuccessed;`);
    assert.equal(setUp.value, true, JSON.stringify(setUp));
    await awayAndBack(KEEPER, () => waitFor(() => chat.has(inWindow(`[data-testid="right-panel"][data-active-tab="app:${KEEPER}"]`)), 'the window back on the keeper\'s tab'));
    const asked = async () => (await apps[KEEPER].run('return window.__asked;')).value;

    await click(tabClose);
    await waitFor(async () => (await asked()) === 1, 'the page asked');
    // A request the page sends after refusing is answered after anything it sent before: a close would have landed.
    assert.equal((await apps[KEEPER].run('return (await KovaAPI.request("getNuboConfig")).id;')).value, KEEPER);
    assert.ok(await chat.has(tabClose), 'the tab stays when the page says stay');
    assert.ok((await chat.children()).includes(childLabel(KEEPER)), 'and so does its child webview');

    await apps[KEEPER].run('window.__stay = false; return true;');
    await click(tabClose);
    await waitFor(async () => !(await chat.has(tabClose)), 'the tab closed once the page agreed');
    await waitFor(async () => !(await chat.children()).includes(childLabel(KEEPER)), 'its child webview closed');
  });
});
