// Large offline queues and bursts in the real shell against the development backend: 2,500 customer messages
// written while the program was closed are all stored once, in order, with the room's unread count the backend
// gave, after one restart and the remembered sign-in; a burst pushed while the agent opens the room loses
// nothing and stores nothing twice; and a burst interleaved with the agent's reads of its room loses nothing.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';

const ACCOUNT = 'acc-demo-1';
const TEAM = 'tenant-demo-1';
const ROOM = 'room-svc-1';
const QUEUED = 2500;
const BURST = 300;
const LONG = 240_000;

describe('large offline queues and bursts', () => {
  const home = makeHome();
  const db = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', `kova-${ACCOUNT}.db`);
  const sqlite = (sql) => execFileSync('sqlite3', [db, sql], { maxBuffer: 1 << 26 }).toString().trim();
  let backend;
  let shell;

  const has = async (selector) => (await shell.evaluate('return document.querySelector(args[0]) !== null;', [selector])).value;
  const queue = async () => (await control(`offline?accountId=${ACCOUNT}`)).length;
  const loggedIn = async () => (await control('sockets')).some((s) => s.login?.accountId === ACCOUNT && s.login.tenantId === TEAM);
  /** The texts with this prefix as stored, oldest first, one per row (a copy from the room's live channel keeps its text bare). */
  const stored = (prefix, roomId = ROOM) =>
    sqlite(`SELECT CASE WHEN json_valid(content) THEN json_extract(content, '$.text') ELSE content END FROM messages WHERE room_id = '${roomId}' AND content LIKE '%${prefix}%' ORDER BY sequence, send_time`).split('\n').filter(Boolean);
  const numbered = (prefix, count) => Array.from({ length: count }, (_, i) => `${prefix}${i + 1}號`);

  async function open() {
    shell = await startShell({ home, keyring: true });
    await shell.useWindow('main');
  }

  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    await open();
    await waitFor(() => has('[data-testid="login-qr"]'), 'the QR code');
    await waitFor(async () => (await control('phone')).last.qr, 'the QR once token');
    await control('phone', { action: 'Agree' });
    await waitFor(() => has('[data-testid="workspace"]'), 'the workspace');
    await waitFor(loggedIn, 'the socket logged in');
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
  });

  it(`${QUEUED} messages kept while the program was closed are all stored once, in order, after one restart`, async () => {
    await shell.stop({ keepHome: true });
    await waitFor(async () => !(await loggedIn()), 'the socket gone from the backend');
    const texts = numbered('關閉時的訊息', QUEUED);
    let last;
    for (const text of texts) last = await control('customer-writes', { tenantId: TEAM, roomId: ROOM, text });
    assert.equal(await queue(), QUEUED);

    await open();
    await waitFor(() => has('[data-testid="remembered-login"]'), 'the remembered login');
    await shell.session.click('[data-testid="remembered-login"] button');
    await waitFor(async () => (await control('phone')).last.remember, 'the remembered once token');
    await control('phone', { kind: 'remember', action: 'Agree' });
    await waitFor(async () => (await queue()) === 0, 'the whole queue replayed and emptied', LONG);
    await waitFor(() => stored('關閉時的訊息').length >= QUEUED, `all ${QUEUED} stored`, LONG);

    // each stored once, in the order written
    assert.deepEqual(stored('關閉時的訊息'), texts);
    const unread = last.envelope.content.unread?.roomUnreadCount;
    if (unread !== undefined) assert.equal(Number(sqlite(`SELECT unread_count FROM chat_rooms WHERE id = '${ROOM}'`)), unread);
    assert.ok(sqlite(`SELECT last_message FROM chat_rooms WHERE id = '${ROOM}'`).includes(texts.at(-1)), 'the preview is the newest message');
  });

  it(`a burst of ${BURST} pushed while the agent opens the room loses nothing and stores nothing twice`, async () => {
    await waitFor(loggedIn, 'the socket logged in');
    const texts = numbered('連發訊息', BURST);
    const writes = (async () => {
      for (const text of texts) await control('customer-writes', { tenantId: TEAM, roomId: ROOM, text });
    })();
    // The agent opens the room from the list while the burst is arriving.
    await waitFor(() => stored('連發訊息').length > 0, 'the burst arriving');
    const row = `[data-testid="room-list-row"][data-room-id="${ROOM}"]`;
    await waitFor(() => has(row), 'the room in the list');
    await shell.session.click(`${row} [data-testid="room-list-row-title"]`);
    await waitFor(() => has(`[data-testid="message-list"][data-room-id="${ROOM}"]`), 'the room open');
    await writes;

    await waitFor(() => stored('連發訊息').length >= BURST, `all ${BURST} stored`, LONG);
    assert.deepEqual(stored('連發訊息'), texts);
    // The open room holds the newest of the burst without a hole, once and in order (older pages come on scrolling).
    const held = async () =>
      (await shell.evaluate(
        'return (window.__kovaAutomation.chatStore().getState().messages[args[0]] ?? []).map((m) => m.text).filter((t) => t.includes(args[1]));',
        [ROOM, '連發訊息'],
      )).value;
    await waitFor(async () => (await held()).at(-1) === texts.at(-1), 'the newest of the burst held by the open room');
    const shown = await held();
    assert.deepEqual(shown, texts.slice(texts.length - shown.length));
  });
  it(`a burst of ${BURST} interleaved with the agent's reads of its room loses nothing, and the counts agree`, async () => {
    await waitFor(loggedIn, 'the socket logged in');
    const roomId = 'room-svc-2';
    const page = async (body, args = []) => (await shell.evaluate(body, args)).value;
    const texts = numbered('讀時連發', BURST);
    // The agent reads the room twice while the customer writes, each read between two pushes, the pushes
    // before it still on their way to the database and the screen.
    for (const [i, text] of texts.entries()) {
      if (i === BURST / 3 || i === (2 * BURST) / 3) {
        await page('return window.__kovaAutomation.chatStore().getState().markRoomAsRead(args[0]).then(() => true);', [roomId]);
      }
      await control('customer-writes', { tenantId: TEAM, roomId, text });
    }
    await waitFor(() => stored('讀時連發', roomId).length >= BURST, `all ${BURST} stored`, LONG);
    assert.deepEqual(stored('讀時連發', roomId), texts);
    // The room's count on screen, in the account database and on the backend agree: no message counted twice,
    // none lost behind a read; its preview is the newest message.
    const counts = async () => ({
      screen: await page('return window.__kovaAutomation.chatStore().getState().rooms.find((r) => r.id === args[0])?.unreadCount ?? null;', [roomId]),
      stored: Number(sqlite(`SELECT unread_count FROM chat_rooms WHERE id = '${roomId}'`)),
      backend: (await control(`workspace?tenantId=${TEAM}&roomId=${roomId}`)).room.unreadCount,
    });
    let seen;
    await waitFor(async () => {
      seen = await counts();
      return seen.backend > 0 && seen.screen === seen.backend && seen.stored === seen.backend;
    }, 'the counts agreeing').catch((error) => {
      throw new Error(`${error.message}: ${JSON.stringify(seen)}`);
    });
    assert.ok(sqlite(`SELECT last_message FROM chat_rooms WHERE id = '${roomId}'`).includes(texts.at(-1)), 'the stored preview is the newest message');
    const preview = await page('return window.__kovaAutomation.chatStore().getState().rooms.find((r) => r.id === args[0])?.lastMessage ?? "";', [roomId]);
    assert.ok(preview.includes(texts.at(-1)), `the preview on screen is the newest message: ${preview}`);
  });
});
