// The chat window's own frame in the real shell against the development backend: a LINE group the team
// leaves (the backend's dismiss notice) turns read-only with its history kept, the layout lock switches
// between one window and several, Escape closes the active window only when nothing else is open, the
// filter entry opens the panel on the photos, a header mini-app opens as a panel tab, the team-room button
// carries the team room's unread count, a send into a room merged on the backend follows the merge with its
// text, and the resend of a failed message in a robot-served room asks for the takeover first.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startChatShell } from './lib/chat_shell.mjs';
import { control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const ESCAPE = '\uE00C';

describe('the chat window frame in the shell', () => {
  let chat;
  let shell;
  let page;
  let has;
  let textOf;
  let windowOf;
  let openWindow;

  before(async () => {
    chat = await startChatShell();
    ({ shell, page, has, textOf, windowOf, openWindow } = chat);
  });
  after(() => chat?.stop());

  it('a LINE group the team left turns read-only and keeps its history', async () => {
    const roomId = 'room-line-group-1';
    await openWindow(roomId);
    const input = `${windowOf(roomId)} [data-testid="composer-input"]`;
    await waitFor(() => has(input), 'the composer');
    assert.equal(await page('return document.querySelector(args[0]).disabled;', [input]), false);
    await waitFor(async () => (await textOf(`${windowOf(roomId)} [data-testid="message-list"]`))?.includes('大家好'), 'the history');

    await control('push-kind', { kind: 'dismiss', tenantId: TENANT, roomId });
    await waitFor(() => has(`${windowOf(roomId)} [data-testid="chat-window-readonly"]`), 'the read-only notice');
    assert.equal(await textOf(`${windowOf(roomId)} [data-testid="chat-window-readonly"]`), '群組已退出，僅可查看歷史消息');
    assert.equal(await page('return document.querySelector(args[0]).disabled;', [input]), true);
    assert.equal(await page('return document.querySelector(args[0]).placeholder;', [input]), '群組已退出，僅可查看歷史消息');
    assert.ok((await textOf(`${windowOf(roomId)} [data-testid="message-list"]`)).includes('大家好'), 'the history is still shown');
  });

  it('the layout lock switches to one window and back', async () => {
    await openWindow('room-svc-1');
    const lock = `${windowOf('room-svc-1')} [data-testid="chat-window-layout-lock"]`;
    await waitFor(() => has(lock), 'the lock button');
    assert.equal(await page('return document.querySelector(args[0]).title;', [lock]), '多視窗模式（點擊鎖定）');
    await shell.session.click(lock);
    await waitFor(async () => (await page('return s().layoutMode;')) === 'single', 'single mode');
    assert.equal(await page('return s().activeWindowId;'), 'room-svc-1');
    await waitFor(async () => (await page('return document.querySelector(args[0])?.title;', [lock])) === '單視窗模式（點擊解鎖）', 'the lock reads single');
    await shell.session.click(lock);
    await waitFor(async () => (await page('return s().layoutMode;')) === 'multi', 'multi mode');
  });

  it('Escape closes the active window only when nothing else is open', async () => {
    const roomId = 'room-svc-3';
    await openWindow(roomId);
    await waitFor(() => has(`${windowOf(roomId)} [data-testid="handover-change"]`), 'the handover button');
    await shell.session.click(`${windowOf(roomId)} [data-testid="handover-change"]`);
    await waitFor(() => has('[data-testid="handover-panel"]'), 'the handover panel');
    // The open panel holds the focus: Escape closes it and leaves the window.
    await shell.session.sendKeys('[data-testid="handover-panel"]', ESCAPE);
    await waitFor(async () => !(await has('[data-testid="handover-panel"]')), 'the panel closed');
    assert.equal(await has(windowOf(roomId)), true, 'an open panel keeps the window');

    await shell.session.sendKeys(`${windowOf(roomId)} [data-testid="composer-input"]`, ESCAPE);
    await waitFor(async () => !(await has(windowOf(roomId))), 'the window closed');
    assert.ok(!(await page('return s().openWindows;')).includes(roomId));
  });

  it('the team-room button carries the team room\'s unread count and opens it beside the others', async () => {
    const TEAM_ROOM = 'room-team-1';
    await openWindow('room-svc-2');
    // The owner's team room may have opened by itself; open, it would be read at once.
    await page('s().closeWindow(args[0]); return true;', [TEAM_ROOM]);
    await waitFor(async () => !(await page('return s().openWindows;')).includes(TEAM_ROOM), 'the team room closed');
    await control('colleague-writes', { tenantId: TENANT, roomId: TEAM_ROOM, accountId: 'acc-demo-2', text: '大家下午好' });
    const badge = `${windowOf('room-svc-2')} [data-testid="team-room-unread"]`;
    await waitFor(async () => Number(await textOf(badge)) > 0, 'the unread count beside the composer');
    assert.equal(await textOf(badge), String(await page('return s().rooms.find((r) => r.id === args[0]).unreadCount;', [TEAM_ROOM])));
    await page('s().setLayoutMode("single"); return true;');
    await shell.session.click(`${windowOf('room-svc-2')} [data-testid="team-room-button"]`);
    await waitFor(async () => (await page('return s().activeWindowId;')) === TEAM_ROOM, 'the team room active');
    assert.equal(await page('return s().layoutMode;'), 'multi');
    await waitFor(() => has(windowOf(TEAM_ROOM)), 'the team room window');
  });

  it('the filter entry opens the right panel on the photos, also when it is open on another tab', async () => {
    const ROOM = 'room-svc-1';
    await openWindow(ROOM);
    await waitFor(() => has(`${windowOf(ROOM)} [data-testid="chat-window-filter"]`), 'the filter entry');
    assert.equal(await page('return document.querySelector(args[0]).title;', [`${windowOf(ROOM)} [data-testid="chat-window-filter"]`]), '篩選');
    await shell.session.click(`${windowOf(ROOM)} [data-testid="chat-window-filter"]`);
    await waitFor(() => has(`${windowOf(ROOM)} [data-testid="right-panel"][data-active-tab="filter:photo"]`), 'the panel on the photo tab');
    await shell.session.click(`${windowOf(ROOM)} [data-testid="right-panel-tab-customer"]`);
    await waitFor(() => has(`${windowOf(ROOM)} [data-testid="right-panel"][data-active-tab="customer"]`), 'the customer tab');
    await shell.session.click(`${windowOf(ROOM)} [data-testid="chat-window-filter"]`);
    await waitFor(() => has(`${windowOf(ROOM)} [data-testid="right-panel"][data-active-tab="filter:photo"]`), 'the photo tab again');
    await shell.session.click(`${windowOf(ROOM)} [data-testid="chat-window-panel-toggle"]`);
    await waitFor(async () => !(await has(`${windowOf(ROOM)} [data-testid="right-panel"]`)), 'the panel closed again');
  });

  it('a mini-app of the header opens as a tab of the right panel and counts as used', async () => {
    const ROOM = 'room-svc-1';
    const APP = 'nubo-customer-card';
    await openWindow(ROOM);
    const button = `${windowOf(ROOM)} [data-testid="chat-window-mini-app"][data-app-id="${APP}"]`;
    await waitFor(() => has(button), 'the mini-app button');
    assert.equal(await textOf(button), '客户名片');
    await shell.session.click(button);
    await waitFor(() => has(`${windowOf(ROOM)} [data-testid="right-panel"][data-active-tab="app:${APP}"]`), 'the mini-app tab');
    const usage = JSON.parse(await page('return localStorage.getItem("nubo.recentUsage.v1");'));
    assert.ok(usage[APP] > 0, JSON.stringify(usage));
    await shell.session.click(`${windowOf(ROOM)} [data-testid="chat-window-panel-toggle"]`);
    await waitFor(async () => !(await has(`${windowOf(ROOM)} [data-testid="right-panel"]`)), 'the panel closed');
  });

  it('a send into a room merged on the backend moves to the merge target with the text', async () => {
    const SOURCE = 'room-svc-3';
    const TARGET = 'room-svc-2';
    const text = '合併前寫的這句話';
    // The target opens as a new window (an open one the page does not show would stay hidden).
    await page('s().closeWindow(args[0]); return true;', [TARGET]);
    await waitFor(async () => !(await page('return s().openWindows;')).includes(TARGET), 'the target closed');
    await openWindow(SOURCE);
    const input = `${windowOf(SOURCE)} [data-testid="composer-input"]`;
    await waitFor(() => has(input), 'the composer');
    await control('merge-room', { tenantId: TENANT, sourceRoomId: SOURCE, targetRoomId: TARGET });
    const since = (await control('requests')).at(-1)?.seq ?? 0;
    await shell.session.sendKeys(input, `${text}\uE007`);
    await waitFor(async () => (await page('return s().activeWindowId;')) === TARGET, 'the target window active');
    const refused = (await control(`requests?since=${since}`)).filter((e) => e.kind === 'graphql' && e.operationName === 'SendMessage');
    assert.equal(refused.length, 1);
    assert.equal(refused[0].variables.request.roomId, SOURCE);
    const targetInput = `${windowOf(TARGET)} [data-testid="composer-input"]`;
    await waitFor(async () => (await page('return document.querySelector(args[0])?.value;', [targetInput])) === text, 'the text in the target\'s composer');
    await waitFor(async () => (await page('return s().rooms.find((r) => r.id === args[0])?.mergeTargetRoomId;', [SOURCE])) === TARGET, 'the source names its target');
    const stored = (await control(`workspace?tenantId=${TENANT}&roomId=${SOURCE}`)).messages.filter((m) => JSON.stringify(m.content).includes(text));
    assert.deepEqual(stored, [], 'nothing reached the merged room');
  });

  it('resending a failed message in a robot-served room asks for the takeover, then sends it once', async () => {
    const ROBOT = 'room-svc-4';
    const id = 'resend-robot-1';
    const text = '機器人服務時沒送出的話';
    await openWindow(ROBOT);
    await waitFor(() => has(`${windowOf(ROBOT)} [data-testid="message-list"]`), 'the message list');
    // A message whose send failed earlier, held by the window as the store keeps it.
    await page(`window.__kovaAutomation.chatStore().setState((st) => ({ messages: { ...st.messages, [args[0]]: [...(st.messages[args[0]] ?? []),
      { id: args[1], roomId: args[0], sender: 'me', type: 'text', text: args[2], createdAt: Date.now(), status: 'failed' }] } })); return true;`, [ROBOT, id, text]);
    const failed = `${windowOf(ROBOT)} [data-testid="message-list-failed"]`;
    await waitFor(() => has(failed), 'the failed message');
    const since = (await control('requests')).at(-1)?.seq ?? 0;
    await shell.session.click(`${failed} button:nth-of-type(2)`);
    await waitFor(() => has('[data-testid="takeover-dialog"]'), 'the takeover asked');
    const ops = async () => (await control(`requests?since=${since}`)).filter((e) => e.kind === 'graphql').map((e) => e.operationName);
    assert.ok(!(await ops()).includes('SendMessage'), 'nothing sent before the answer');
    await shell.session.click('[data-testid="takeover-confirm"]');
    const sent = await waitFor(async () => (await control(`requests?since=${since}`)).find((e) => e.kind === 'graphql' && e.operationName === 'SendMessage'), 'the resend');
    assert.equal(sent.variables.request.id, id);
    const order = await ops();
    assert.ok(order.indexOf('TransferRobotMake') >= 0 && order.indexOf('TransferRobotMake') < order.indexOf('SendMessage'), order.join(', '));
    await waitFor(async () => !(await has(failed)), 'the message no longer failed');
    const stored = (await control(`workspace?tenantId=${TENANT}&roomId=${ROBOT}`)).messages.filter((m) => JSON.stringify(m.content).includes(text));
    assert.equal(stored.length, 1);
    assert.equal((await ops()).filter((name) => name === 'SendMessage').length, 1);
  });
});
