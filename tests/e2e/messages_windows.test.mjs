// The chat windows of the messages page in the real shell against the development backend: opening a
// room marks it read after two seconds, four rooms sit side by side and a fifth replaces the oldest,
// the main window's minimum size follows the right panel, a room's right panel comes back on the tab it
// was left on, the team's home page opens on its first page (also after another page was chosen), closing a
// panel keeps the room chosen since another room's panel was open, and a restart brings the windows back.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { roomsReady, signInByPhone, signInRemembered } from './lib/signed_in.mjs';
import { clickWhenUncovered, makeHome, startShell, waitFor } from './lib/shell.mjs';
import { chooseRightPanelTab } from './lib/chat_shell.mjs';
import { ADMIN_PANEL, openAdminTab, openTeamHome } from './lib/team_home.mjs';
import { startWideDisplay } from './lib/wide_display.mjs';
import { findWindow } from './lib/x11.mjs';

const TENANT = 'tenant-demo-1';
const TEAM_ROOM = 'room-team-1';
const ROOMS = ['room-svc-1', 'room-svc-2', 'room-svc-3', 'room-person-1', 'room-system-1'];

describe('chat windows in the shell', () => {
  const home = makeHome();
  let backend;
  let shell;
  let screen;
  const page = async (body, args = []) => {
    const answer = await shell.evaluate(`const s = () => window.__kovaAutomation.chatStore().getState(); ${body}`, args);
    assert.equal(answer.rejected, undefined, answer.rejected);
    return answer.value;
  };
  const has = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  /** The windows on screen, left to right. */
  const shownWindows = () => page('return [...document.querySelectorAll("[data-testid^=chat-window-][data-active]")].map((e) => e.dataset.testid.slice("chat-window-".length));');
  const row = (roomId) => `[data-testid="room-list-row"][data-room-id="${roomId}"]`;
  const openRoom = async (roomId) => {
    await waitFor(() => has(row(roomId)), `${roomId} in the room list`);
    await shell.session.click(`${row(roomId)} [data-testid="room-list-row-title"]`);
  };
  const mainWindow = () => findWindow(shell.pid, 'KovaDesktop');
  const widen = (width) => execFileSync('xdotool', ['windowsize', '--sync', mainWindow().id, String(width), '900']);
  const signedIn = () => roomsReady(shell);

  const launch = () => startShell({ home, keyring: true, env: { DISPLAY: screen.display } });

  before(async () => {
    // Four chat windows beside the room list need about 2500 px; the shared display is narrower.
    screen = await startWideDisplay({ width: 2800, height: 1200 });
    process.env.DISPLAY = screen.display;
    backend = await startDevBackend();
    await control('reset', {});
    shell = await launch();
    await signInByPhone(shell);
    await waitFor(async () => (await shell.evaluate('return typeof window.__kovaAutomation?.chatStore;')).value === 'function', 'the chat store');
    await signedIn();
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
    screen?.stop();
  });

  it('opening a room marks it read after two seconds, and its badge falls', async () => {
    // The owner's team chat opened by itself at sign-in; an open room reads what arrives, so the agent
    // closes it first, as a person would before the colleague writes.
    const teamWindow = `[data-testid="chat-window-${TEAM_ROOM}"]`;
    if (await has(teamWindow)) {
      await shell.session.click(`${teamWindow} [data-testid="chat-window-close"]`);
      await waitFor(async () => !(await has(teamWindow)), 'the team chat closed');
    }
    const since = (await control('requests')).at(-1)?.seq ?? 0;
    await control('colleague-writes', { tenantId: TENANT, roomId: TEAM_ROOM, accountId: 'acc-demo-2', text: '下午三點開會' });
    await waitFor(async () => (await page('return s().rooms.find((r) => r.id === args[0])?.unreadCount ?? 0;', [TEAM_ROOM])) > 0, 'the team room unread');
    await openRoom(TEAM_ROOM);
    await waitFor(() => has(`[data-testid="chat-window-${TEAM_ROOM}"]`), 'the team room window');
    const read = await waitFor(async () => (await control(`requests?since=${since}`))
      .find((e) => e.kind === 'graphql' && e.operationName === 'ReadMessage' && JSON.stringify(e.variables).includes(TEAM_ROOM)), 'ReadMessage for the team room');
    assert.ok(read);
    await waitFor(async () => !(await has(`${row(TEAM_ROOM)} [data-testid="room-list-row-unread"]`)), 'the badge gone');
    assert.equal(await page('return s().rooms.find((r) => r.id === args[0]).unreadCount;', [TEAM_ROOM]), 0);
  });

  it('holds four rooms side by side, and a fifth replaces the oldest', async () => {
    widen(2700);
    await waitFor(async () => (await page('return window.innerWidth;')) >= 2600, 'the wide window');
    for (const roomId of ROOMS.slice(0, 3)) await openRoom(roomId);
    await waitFor(async () => (await shownWindows()).length === 4, 'four windows');
    assert.deepEqual(await shownWindows(), [TEAM_ROOM, ...ROOMS.slice(0, 3)]);
    assert.equal(await has(`[data-testid="chat-window-${TEAM_ROOM}"][data-compact="true"]`), true);
    await openRoom(ROOMS[3]);
    await waitFor(async () => !(await shownWindows()).includes(TEAM_ROOM), 'the oldest window replaced');
    assert.deepEqual(await shownWindows(), ROOMS.slice(0, 4));
    assert.deepEqual(await page('return s().openWindows;'), [...ROOMS.slice(0, 4)].reverse());
  });

  it('asks for a wider main window while a right panel is open, and for the normal minimum after', async () => {
    // Four windows are compact: the panel item sits in the window's "more actions" menu.
    await shell.session.click(`[data-testid="chat-window-${ROOMS[3]}"] [data-testid="chat-window-more"]`);
    await waitFor(() => has('[data-testid="chat-window-more-panel"]'), 'the panel item');
    await shell.session.click('[data-testid="chat-window-more-panel"]');
    await waitFor(() => mainWindow()?.minSize?.width === 1256, 'the 1256 px minimum');
    assert.deepEqual(mainWindow().minSize, { width: 1256, height: 800 });
    assert.deepEqual(await shownWindows(), [ROOMS[3]]);
    // Alone it is no longer compact: the toggle is in the header.
    const toggle = `[data-testid="chat-window-${ROOMS[3]}"] [data-testid="chat-window-panel-toggle"]`;
    await waitFor(() => has(toggle), 'the panel toggle of the single window');
    await shell.session.click(toggle);
    await waitFor(() => mainWindow()?.minSize?.width === 892, 'the 892 px minimum');
    await waitFor(async () => (await shownWindows()).length === 4, 'the four windows back');
  });

  it('opens a room\'s right panel again on the tab it was left on after other rooms took its place', async () => {
    const room = ROOMS[0];
    const panel = '[data-testid="right-panel"]';
    const activeTab = () => page('return document.querySelector(args[0])?.dataset.activeTab ?? null;', [panel]);
    // Among four windows the panel item sits in the window's compact "more actions" menu.
    const openPanel = async () => {
      await shell.session.click(`[data-testid="chat-window-${room}"] [data-testid="chat-window-more"]`);
      await waitFor(() => has('[data-testid="chat-window-more-panel"]'), `the panel item of ${room}`);
      await shell.session.click('[data-testid="chat-window-more-panel"]');
    };
    await waitFor(() => has(`[data-testid="chat-window-${room}"][data-compact="true"]`), `the compact window of ${room}`);
    await openPanel();
    await waitFor(async () => (await activeTab()) === 'customer', 'the panel on its own tab');
    await chooseRightPanelTab(shell, room, 'filter:link');
    await waitFor(async () => (await activeTab()) === 'filter:link', 'the links tab');
    await shell.session.click('[data-testid="chat-window-panel-close"]');
    await waitFor(async () => (await shownWindows()).length === 4, 'the four windows back');
    // The team room takes the oldest window's place; opening the room again brings it back.
    await openRoom(TEAM_ROOM);
    await waitFor(async () => !(await shownWindows()).includes(room), `${room} out of sight`);
    await openRoom(room);
    await waitFor(async () => (await shownWindows()).includes(room), `${room} shown again`);
    await openPanel();
    await waitFor(async () => (await activeTab()) === 'filter:link', 'the links tab again');
    await shell.session.click('[data-testid="chat-window-panel-close"]');
    await waitFor(async () => (await shownWindows()).length === 4, 'the four windows back again');
  });

  it('opens the team\'s home page from the team panel on the team room\'s first page', async () => {
    await openTeamHome(shell);
    await waitFor(async () => JSON.stringify(await shownWindows()) === JSON.stringify([TEAM_ROOM]), 'the team room alone');
    const own = `[data-testid="chat-window-${TEAM_ROOM}"] [data-testid="right-panel-own-teamHome"]`;
    await waitFor(async () => (await page('return document.querySelector(args[0])?.dataset.page ?? null;', [own])) === 'settings', 'the home page of the team');
    await waitFor(() => mainWindow()?.minSize?.width === 1256, 'the 1256 px minimum');
    // Another page of the administration chosen, the team panel asked again for the home page: it shows.
    const shownPage = () => page('return document.querySelector(args[0])?.dataset.activeTab ?? null;', [ADMIN_PANEL]);
    await openAdminTab(shell, 'service', '服務設定');
    await openTeamHome(shell);
    await waitFor(async () => (await shownPage()) === 'settings', 'the home page again');
    await clickWhenUncovered(shell, '[data-testid="chat-window-panel-close"]');
    await waitFor(() => mainWindow()?.minSize?.width === 892, 'the 892 px minimum');
  });

  it('closing a panel keeps its room when the room was chosen in the list while another room\'s panel was open', async () => {
    // One window's width beside the list: a room chosen there shows alone.
    widen(1256);
    await waitFor(async () => (await page('return window.innerWidth;')) <= 1256, 'room for one window');
    const alone = (roomId) => waitFor(async () => JSON.stringify(await shownWindows()) === JSON.stringify([roomId]), `${roomId} alone`);
    const toggle = (roomId) => `[data-testid="chat-window-${roomId}"] [data-testid="chat-window-panel-toggle"]`;
    await openRoom(ROOMS[0]);
    await alone(ROOMS[0]);
    await clickWhenUncovered(shell, toggle(ROOMS[0]));
    await waitFor(() => has(`[data-testid="chat-window-${ROOMS[0]}"] [data-testid="right-panel"]`), 'the customer\'s panel');
    await openRoom(TEAM_ROOM);
    await alone(TEAM_ROOM);
    await clickWhenUncovered(shell, toggle(TEAM_ROOM));
    await waitFor(() => has(`[data-testid="chat-window-${TEAM_ROOM}"] [data-testid="right-panel"]`), 'the team room\'s panel');
    await clickWhenUncovered(shell, '[data-testid="chat-window-panel-close"]');
    await waitFor(async () => !(await has('[data-testid="right-panel"]')), 'the panel closed');
    assert.deepEqual(await shownWindows(), [TEAM_ROOM], 'the room the agent chose stays, not the one left before');
  });

  it('closing a panel after a trip to another view brings back the windows from before the panel', async () => {
    widen(2700);
    await waitFor(async () => (await page('return window.innerWidth;')) >= 2600, 'the wide window');
    await openRoom(ROOMS[1]);
    await waitFor(async () => (await shownWindows()).length === 2, 'two windows');
    const layout = await shownWindows();
    await clickWhenUncovered(shell, `[data-testid="chat-window-${ROOMS[1]}"] [data-testid="chat-window-panel-toggle"]`);
    await waitFor(async () => JSON.stringify(await shownWindows()) === JSON.stringify([ROOMS[1]]), 'the panel\'s window alone');
    await shell.session.click('[data-testid="sidebar-nav-customers"]');
    await waitFor(async () => (await shownWindows()).length === 0, 'the customers view');
    await shell.session.click('[data-testid="sidebar-nav-messages"]');
    await waitFor(() => has(`[data-testid="chat-window-${ROOMS[1]}"] [data-testid="right-panel"]`), 'the window back with its panel');
    await clickWhenUncovered(shell, '[data-testid="chat-window-panel-close"]');
    await waitFor(async () => !(await has('[data-testid="right-panel"]')), 'the panel closed');
    await waitFor(async () => (await shownWindows()).length === layout.length, 'the windows from before the panel');
    assert.deepEqual([...(await shownWindows())].sort(), [...layout].sort());
  });

  it('brings the windows back after a restart', async () => {
    const before = await shownWindows();
    await shell.stop({ keepHome: true });
    shell = await launch();
    await signInRemembered(shell);
    await signedIn();
    widen(2700);
    await waitFor(async () => JSON.stringify(await shownWindows()) === JSON.stringify(before), `the windows ${before} back`);
    assert.deepEqual(await page('return s().openWindows;'), [...before].reverse());
  });
});
