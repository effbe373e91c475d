// Unread counts as the agent sees them in the real shell against the development backend: the launcher badge
// follows the backend's total while customers write, and the team room counts only its own messages.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { BACKEND, control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';
import { startSignedIn } from './lib/signed_in.mjs';
import { openTeamPanel } from './lib/team_home.mjs';
import { listenLauncher } from './lib/tray_host.mjs';

const TENANT = 'tenant-demo-1';
const TOKEN = 'unread-agent-token';

describe('unread counts', () => {
  let signedIn;
  let launcher;
  const badge = () => launcher.lines.at(-1)?.count;
  const row = (roomId) => `[data-testid="room-list-row"][data-room-id="${roomId}"]`;
  /** The account's count per team as the backend's team list has it. */
  const backendTeams = async () => {
    const response = await fetch(`${BACKEND}/graphql`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', satoken: TOKEN, 'x-tenant-id': TENANT },
      body: JSON.stringify({ operationName: 'TenantRelations', query: 'query TenantRelations { tenantRelations { success data { id unreadCount } } }' }),
    });
    return Object.fromEntries((await response.json()).data.tenantRelations.data.map((r) => [r.id, r.unreadCount]));
  };
  /** The account's total as the backend's team list counts it. */
  const backendTotal = async () => {
    const response = await fetch(`${BACKEND}/graphql`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', satoken: TOKEN, 'x-tenant-id': TENANT },
      body: JSON.stringify({ operationName: 'TenantRelations', query: 'query TenantRelations { tenantRelations { success data { id unreadCount } } }' }),
    });
    return (await response.json()).data.tenantRelations.data.reduce((n, r) => n + r.unreadCount, 0);
  };
  /**
   * The agent clicks the room in the list until its window is the active one: the list may still move as
   * rooms and messages arrive and land a click on a neighbour, and a person then clicks again.
   */
  const activateRoom = (roomId) => waitFor(async () => {
    if (await signedIn.has(`[data-testid="chat-window-${roomId}"][data-active="true"]`)) return true;
    await signedIn.shell.session.click(`${row(roomId)} [data-testid="room-list-row-title"]`);
    await new Promise((done) => setTimeout(done, 500));
    return signedIn.has(`[data-testid="chat-window-${roomId}"][data-active="true"]`);
  }, `${roomId} active`).catch(async (error) => {
    const seen = await signedIn.page('const s = window.__kovaAutomation.chatStore().getState(); return { open: s.openWindows, active: s.activeWindowId, shown: [...document.querySelectorAll("[data-testid^=chat-window-room]")].map((e) => e.dataset.testid + ":" + e.dataset.active), dialogs: [...document.querySelectorAll("[role=dialog]")].map((e) => e.textContent.slice(0, 80)) };');
    throw new Error(`${error.message}: ${JSON.stringify(seen)}`);
  });
  const stored = (statement) => {
    const db = join(signedIn.shell.home.env.XDG_DATA_HOME, 'com.kova.desktop', 'kova-acc-demo-1.db');
    return execFileSync('sqlite3', ['-cmd', '.timeout 5000', db, statement]).toString().trim();
  };

  before(async () => {
    signedIn = await startSignedIn({ prepare: () => control('tokens', { token: TOKEN, accountId: 'acc-demo-1' }) });
    launcher = await listenLauncher(signedIn.shell.env);
    await waitFor(() => signedIn.has('[data-testid="messages-view"]'), 'the messages page', 60000);
  });
  after(async () => {
    launcher?.child.kill('SIGTERM');
    await signedIn?.stop();
  });

  it('moves the launcher badge with the backend\'s total as customers write', async () => {
    for (const [roomId, text] of [['room-svc-3', '請問到貨了嗎？'], ['room-svc-2', '可以改地址嗎？'], ['room-svc-3', '還在嗎？']]) {
      await control('customer-writes', { tenantId: TENANT, roomId, text });
      const total = await backendTotal();
      await waitFor(() => badge() === total, `the badge at the backend's ${total}`).catch((error) => {
        throw new Error(`${error.message}: the launcher shows ${badge()}`);
      });
    }
  });

  it('counts in the team room only its own messages, and keeps the active room read on the backend too', async () => {
    const teamBadge = () => signedIn.text(`${row('room-team-1')} [data-testid="room-list-row-unread"]`);
    const backendTeamUnread = async () => (await control(`workspace?tenantId=${TENANT}&roomId=room-team-1`)).room.unreadCount;
    const settled = () => signedIn.page('const repo = await window.__kovaAutomation.chatRepository(); await repo.realtime.whenIdle(); return true;');
    // The owner's team chat opens by itself; then the agent works in a customer's room.
    await waitFor(() => signedIn.has('[data-testid="chat-window-room-team-1"]'), 'the team chat opened by itself', 60000);
    await waitFor(() => signedIn.has(row('room-svc-2')), 'the customer room listed');
    await activateRoom('room-svc-2');
    const { message } = await control('colleague-writes', { tenantId: TENANT, roomId: 'room-team-1', accountId: 'acc-demo-2', text: '下午開會' });
    await waitFor(() => stored(`SELECT count(*) FROM messages WHERE id = '${message.id}'`) === '1', 'the colleague\'s message stored');
    assert.equal(await backendTeamUnread(), 1);
    await waitFor(async () => (await teamBadge()) === '1', 'the team room\'s badge at 1').catch(async (error) => {
      throw new Error(`${error.message}: ${await teamBadge()}, stored ${stored("SELECT unread_count FROM chat_rooms WHERE id = 'room-team-1'")}`);
    });
    // Customers writing elsewhere leave the team room at its own count.
    const last = (await control('customer-writes', { tenantId: TENANT, roomId: 'room-svc-3', text: '謝謝' })).message;
    await waitFor(() => stored(`SELECT count(*) FROM messages WHERE id = '${last.id}'`) === '1', 'the customer\'s message stored');
    await settled();
    assert.equal(stored("SELECT unread_count FROM chat_rooms WHERE id = 'room-team-1'"), '1');
    assert.equal(await teamBadge(), '1');

    // The team room opened and active: read, and a colleague's next message is read there as on the backend.
    await activateRoom('room-team-1');
    await waitFor(async () => (await backendTeamUnread()) === 0, 'the team room read on the backend');
    await waitFor(async () => (await teamBadge()) === null, 'no badge on the team room');
    const next = (await control('colleague-writes', { tenantId: TENANT, roomId: 'room-team-1', accountId: 'acc-demo-2', text: '三點開始' })).message;
    await waitFor(() => stored(`SELECT count(*) FROM messages WHERE id = '${next.id}'`) === '1', 'the next message stored');
    await waitFor(async () => (await backendTeamUnread()) === 0, 'the active room read on the backend again');
    await settled();
    assert.equal(await teamBadge(), null);
  });

  it('reads the totals again after a room is read, after a reconnect and after a team switch: badge and team panel agree with the backend', async () => {
    const badgeAtBackend = async (when) => {
      const total = await backendTotal();
      await waitFor(() => badge() === total, `the badge at the backend's ${total} ${when}`).catch((error) => {
        throw new Error(`${error.message}: the launcher shows ${badge()}`);
      });
    };
    /** The team panel opened: each other team's count as the backend has it. */
    const panelAtBackend = async (otherTeam, when) => {
      await openTeamPanel(signedIn.shell);
      await waitFor(() => signedIn.has(`[data-testid="drawer-team-${otherTeam}"]`), 'the team panel');
      const shown = () => signedIn.text(`[data-testid="drawer-team-${otherTeam}-unread"]`).then((text) => Number(text ?? 0));
      await waitFor(async () => (await shown()) === (await backendTeams())[otherTeam], `${otherTeam}'s count at the backend's ${when}`).catch(async (error) => {
        throw new Error(`${error.message}: the panel shows ${await shown()}, the backend ${JSON.stringify(await backendTeams())}`);
      });
      await signedIn.shell.session.click('[data-testid="drawer-close"]');
      await waitFor(async () => !(await signedIn.has('[data-testid="drawer"]')), 'the panel closed');
    };
    // The agent works in a customer's room while a colleague writes twice in the team room.
    await activateRoom('room-svc-2');
    for (const text of ['明天盤點', '記得帶鑰匙']) await control('colleague-writes', { tenantId: TENANT, roomId: 'room-team-1', accountId: 'acc-demo-2', text });
    await badgeAtBackend('after the colleague wrote');
    const before = await backendTotal();
    // Opening the team room reads it: the total drops on the backend and the badge follows.
    await activateRoom('room-team-1');
    await waitFor(async () => (await backendTotal()) < before, 'the team room read on the backend');
    await badgeAtBackend('after the room was read');

    // The socket drops; a customer writes meanwhile; after the reconnect the total is the backend's.
    await control('drop', { accountId: 'acc-demo-1' });
    await control('customer-writes', { tenantId: TENANT, roomId: 'room-svc-3', text: '有人在嗎？' });
    await badgeAtBackend('after the reconnect');

    // To the other team: the badge keeps the account's total and the panel shows the first team's count.
    await openTeamPanel(signedIn.shell);
    await waitFor(() => signedIn.has('[data-testid="drawer-team-tenant-demo-2"]'), 'the team panel');
    await signedIn.shell.session.click('[data-testid="drawer-team-tenant-demo-2"]');
    await waitFor(async () => !(await signedIn.has('[data-testid="drawer"]')), 'the panel closed');
    await control('customer-writes', { tenantId: TENANT, roomId: 'room-svc-2', text: '換了團隊還看得到嗎？' });
    await badgeAtBackend('after the team switch');
    await panelAtBackend(TENANT, 'after the team switch');
  });
});
