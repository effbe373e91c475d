// A mini-app of another site in a native child webview: the loopback test host is on the child webview list,
// so the chat window's header app opens laid over its panel tab in a web process of its own. It starts through
// the SDK, sends a text into the room it was opened from (stored once), and its X window stays on the
// placeholder's box (as the shell places it and as the X server shows it) through a panel drag and a window resize, steps aside while the team panel is open, and
// comes back. It cannot leave the web for local files or the program's own pages, and nothing but the shell
// can speak for it.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startChatShell } from './lib/chat_shell.mjs';
import { childWebviewScreen } from './lib/child_webview_screen.mjs';
import { control } from './lib/dev_backend.mjs';
import { startLoopbackMiniApp } from './lib/loopback_miniapp.mjs';
import { waitFor } from './lib/shell.mjs';
import { findWindow } from './lib/x11.mjs';

const TENANT = 'tenant-demo-1';
const ROOM = 'room-svc-1';
const APP = 'loopback-card';
const LABEL = `nubo-child-${APP}`;
const HOST = `[data-testid="nubo-child-webview-host"][data-app-id="${APP}"]`;

const x = (tool, args) => execFileSync(tool, args, { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const YELLOW = 'FDE68A';  // the loopback page's background

describe('a mini-app in a child webview', () => {
  let app;
  let chat;
  let shell;
  let page;
  let mainWindow;
  let screen;

  before(async () => {
    app = await startLoopbackMiniApp(APP);
    const item = {
      id: APP, tenantId: TENANT, name: 'loopback-card', displayName: 'Loopback card', description: '', endPointUrl: app.url,
      supportDevice: 'Desktop', displayType: 'room', displayLocation: 'Toolbar', roomType: ['Services'], serviceNumberIds: [], extraId: '', extraKey: '',
      pictureId: '', pictureUrl: '', popupSize: null, createTime: 1, updateTime: 1,
    };
    chat = await startChatShell({ keyring: true, prepare: () => control('answer', { operationName: 'NuboListOne', answer: { success: true, msg: '', data: [item] } }) });
    ({ shell, page } = chat);
    await chat.openWindow(ROOM);
    const button = `${chat.windowOf(ROOM)} [data-testid="chat-window-mini-app"][data-app-id="${APP}"]`;
    await waitFor(() => chat.has(button), 'the mini-app button');
    await shell.session.click(button);
    await waitFor(() => chat.has(`${HOST}[data-state="ready"]`), 'the child webview ready');
    mainWindow = findWindow(shell.pid, 'KovaDesktop');
    assert.ok(mainWindow, 'the main window');
    screen = childWebviewScreen({ shell, page, selector: HOST, label: LABEL, colour: YELLOW });
  });
  after(async () => {
    await chat?.stop();
    await app?.stop();
  });

  const box = () => screen.box();
  const onBox = () => screen.onBox();
  const hidden = () => screen.hidden();

  it('starts through the SDK and sends a text into its opener room once', async () => {
    const opener = await app.run(`
      for (let i = 0; i < 100 && !NuboJS._initSuccessed; i++) await new Promise((r) => setTimeout(r, 100));
      return NuboJS.getOpener();`);
    assert.equal(opener.value?.roomId, ROOM, JSON.stringify(opener));
    const text = `from the child webview ${Date.now()}`;
    const sent = await app.run(`return await NuboJS.sendMessage(${JSON.stringify(text)});`);
    assert.equal(sent.value?.code, 'Nubo.OK', JSON.stringify(sent));
    const stored = async () => (await control(`workspace?tenantId=${TENANT}&roomId=${ROOM}`)).messages.filter((m) => JSON.stringify(m.content).includes(text));
    await waitFor(async () => (await stored()).length === 1, 'the text stored');
    await sleep(500);
    assert.equal((await stored()).length, 1);
  });

  it('lies on its placeholder, through a panel drag and a window resize', async () => {
    await waitFor(onBox, 'the child webview on the placeholder');
    const before = await box();
    const divider = await page(`const r = document.querySelector(args[0]).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
      [`${chat.windowOf(ROOM)} [data-testid="chat-window-panel-divider"]`]);
    const main = findWindow(shell.pid, 'KovaDesktop');
    const [sx, sy] = [Math.round(main.x + divider.x), Math.round(main.y + divider.y)];
    x('xdotool', ['mousemove', '--sync', String(sx), String(sy), 'mousedown', '1']);
    for (let step = 1; step <= 6; step++) x('xdotool', ['mousemove', '--sync', String(sx - step * 25), String(sy)]);
    x('xdotool', ['mouseup', '1']);
    await waitFor(async () => (await box()).width !== before.width, 'the panel dragged wider');
    await waitFor(onBox, 'the child webview on the dragged placeholder');

    const dragged = await box();
    x('xdotool', ['windowsize', '--sync', main.id, String(main.width + 160), String(main.height)]);
    await waitFor(async () => (await box()).x !== dragged.x || (await box()).width !== dragged.width, 'the placeholder moved with the window');
    await waitFor(onBox, 'the child webview on the placeholder after the resize');
  });

  it('steps aside while the team panel is open and comes back', async () => {
    await waitFor(onBox, 'the child webview on the placeholder');
    await shell.session.click('[data-testid="sidebar-team"]');
    await waitFor(() => chat.has('[data-testid="drawer"]'), 'the team panel');
    await waitFor(hidden, 'the child webview hidden');
    await shell.session.click('[data-testid="drawer-close"]');
    await waitFor(async () => !(await chat.has('[data-testid="drawer"]')), 'the team panel closed');
    await waitFor(onBox, 'the child webview back on the placeholder');
  });

  it('stays on the web: local files and the program\'s pages are refused', async () => {
    for (const target of ['file:///etc/hostname', 'kova://localhost/index.html']) {
      await app.run(`setTimeout(() => { location.href = ${JSON.stringify(target)}; }, 0); return true;`);
      await sleep(1500);
      const where = await app.run('return location.href;');
      assert.equal(where.value, app.url, `after asking for ${target}`);
    }
  });

  it('cannot be spoken for: only the shell sends the bridge event, and a child reaches nothing else', async () => {
    const forged = { __kovaNuboBridge: true, type: 'request', callbackId: 'forged', method: 'sendMessage', params: { msg: 'forged text', type: 'text' } };
    // The workspace page itself cannot send a request in the child webview's name.
    const fromPage = await shell.invoke('plugin:event|emit', { event: 'nubo-bridge-request', payload: { label: LABEL, request: forged } });
    assert.match(fromPage.rejected ?? '', /sent by the shell only/);
    const fromPageTo = await shell.invoke('plugin:event|emit_to', { target: 'main', event: 'nubo-bridge-request', payload: { label: LABEL, request: forged } });
    assert.match(fromPageTo.rejected ?? '', /sent by the shell only/);
    // The child can send its requests to the main window only, and answers to no one.
    const answer = { __kovaNuboBridge: true, type: 'response', callbackId: 'x', response: { code: '200' } };
    const refused = await app.run(`
      const out = [];
      for (const [target, event] of [['main', 'nubo-bridge-response'], ['nubo-child-other', 'nubo-bridge-response'], ['widget', 'nubo-bridge-request']]) {
        try { await window.__KOVA_INTERNALS__.invoke('plugin:event|emit_to', { target, event, payload: ${JSON.stringify(answer)} }); out.push('sent'); }
        catch (error) { out.push(String(error)); }
      }
      try { await window.__KOVA_INTERNALS__.invoke('plugin:app|version', {}); out.push('answered'); } catch (error) { out.push(String(error)); }
      return out;`);
    assert.equal(refused.value.length, 4);
    for (const outcome of refused.value) assert.notEqual(outcome, 'sent'), assert.notEqual(outcome, 'answered');
    await sleep(500);
    const stored = (await control(`workspace?tenantId=${TENANT}&roomId=${ROOM}`)).messages.filter((m) => JSON.stringify(m.content).includes('forged text'));
    assert.equal(stored.length, 0);
  });
});
