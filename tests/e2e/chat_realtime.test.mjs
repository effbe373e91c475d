// The chat data path in the real shell against the development backend: customers write, the backend pushes,
// the page's chat repository acknowledges, stores and hands on; the account database is read back with sqlite3.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { pageCall, signInByPhone } from './lib/signed_in.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';

describe('chat data path, signed in', () => {
  let backend;
  let shell;
  const home = makeHome();
  const dataDir = join(home.env.XDG_DATA_HOME, 'com.kova.desktop');
  const db = join(dataDir, 'kova-acc-demo-1.db');
  const logFile = join(dataDir, 'logs', 'app.log');
  const sql = (statement) => execFileSync('sqlite3', ['-cmd', '.timeout 5000', db, statement]).toString().trim();
  const rows = (statement) => {
    const out = execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-json', db, statement]).toString().trim();
    return out ? JSON.parse(out) : [];
  };
  const page = (body, args = []) => pageCall(shell)(body, args);
  const repo = 'const repo = await window.__kovaAutomation.chatRepository();';
  /** Resolves once the repository handled everything pushed so far. */
  const settled = () => page(`${repo} await repo.realtime.whenIdle(); return true;`);
  // The team's every account gets the push; this shell is signed in as the first.
  const pushesOf = async (messageId) =>
    (await control('socket')).filter((e) => e.kind === 'push' && e.accountId === 'acc-demo-1' && e.data?.content?.message?.id === messageId);
  const acksOf = async (pushIds) => (await control('socket')).filter((e) => e.kind === 'ack' && pushIds.includes(e.pushId));
  const customerWrites = (roomId, text) => control('customer-writes', { tenantId: TENANT, roomId, text });
  const openRoom = (roomId) => page(`${repo} return (await repo.getRoomById(args[0]))?.id ?? null;`, [roomId]);
  const operations = async (name) => (await control('requests')).filter((e) => e.kind === 'graphql' && e.operationName === name);

  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    shell = await startShell({ home, keyring: true });
    await signInByPhone(shell);
    await page(`${repo} window.__chatSeen = []; repo.subscribeAllRoomMessages((ms) => window.__chatSeen.push(...ms.map((m) => ({ id: m.id, roomId: m.roomId, text: m.text, type: m.type })))); return true;`);
    for (const room of ['room-svc-1', 'room-svc-2', 'room-svc-3', 'room-line-group-1']) assert.equal(await openRoom(room), room);
  });
  after(async () => {
    await shell?.stop();
    backend?.stop();
  });

  it('acknowledges a pushed customer message once, stores it once, and takes the notice\'s unread count', async () => {
    const { message, envelope } = await customerWrites('room-svc-1', '請問營業時間？');
    await waitFor(() => sql(`SELECT count(*) FROM messages WHERE id = '${message.id}'`) === '1', 'the stored message');
    await settled();
    assert.equal(Number(sql("SELECT unread_count FROM chat_rooms WHERE id = 'room-svc-1'")), envelope.content.unread.roomUnreadCount);
    assert.equal(sql("SELECT is_read FROM chat_rooms WHERE id = 'room-svc-1'"), '0');
    const pushes = await pushesOf(message.id);
    assert.equal(pushes.length, 1);
    const acks = await waitFor(async () => {
      const found = await acksOf(pushes.map((p) => p.pushId));
      return found.length > 0 && found;
    }, 'the acknowledgement');
    assert.deepEqual(acks.map((a) => a.payload), [{ name: 'Kova.Message', ack: true, action: 'received' }]);
    assert.equal((await page('return window.__chatSeen.filter((m) => m.id === args[0]).map((m) => m.text);', [message.id]))[0], '請問營業時間？');
  });

  it('changes nothing when the same push comes twice', async () => {
    const { message, envelope } = await customerWrites('room-svc-1', '同一則');
    await waitFor(() => sql(`SELECT count(*) FROM messages WHERE id = '${message.id}'`) === '1', 'the stored message');
    await settled();
    const state = () => [sql('SELECT count(*) FROM messages'), sql("SELECT unread_count || '|' || is_read || '|' || last_message FROM chat_rooms WHERE id = 'room-svc-1'"), sql('SELECT count(*) FROM message_attachments')];
    const before = state();
    assert.equal((await control('push', { envelope })).acknowledged, true);
    await settled();
    assert.deepEqual(state(), before);
  });

  it('acknowledges an envelope of another tenant and otherwise ignores it', async () => {
    const before = sql('SELECT count(*) FROM messages');
    const foreign = {
      name: 'Kova.Message', code: 'Message', event: 'Create', tenantId: 'tenant-demo-2', sequence: 9,
      content: { roomId: 'room-svc-21', message: { id: 'foreign-1', roomId: 'room-svc-21', type: 'Text', sourceType: 'Customer', senderId: 'contact-21', content: '{"text":"hi"}', sendTime: Date.now() }, unread: { roomUnreadCount: 5 } },
    };
    assert.equal((await control('push', { envelope: foreign })).acknowledged, true);
    await settled();
    assert.equal(sql('SELECT count(*) FROM messages'), before);
    assert.equal(sql("SELECT count(*) FROM chat_rooms WHERE id = 'room-svc-21'"), '0');
    assert.equal(await page("return window.__chatSeen.some((m) => m.id === 'foreign-1');"), false);
  });

  it('logs a local write that fails, goes on with later envelopes, and shows the message when the room is opened', async () => {
    sql("CREATE TRIGGER e2e_refuse_room_3 BEFORE INSERT ON messages WHEN NEW.room_id = 'room-svc-3' BEGIN SELECT RAISE(ABORT, 'injected write failure'); END;");
    const lost = (await customerWrites('room-svc-3', '這則寫入會失敗')).message;
    await waitFor(() => existsSync(logFile) && readFileSync(logFile, 'utf8').includes(`訊息寫入本地失敗 messageId=${lost.id}`), 'the failure in the log');
    const later = (await customerWrites('room-svc-1', '之後的訊息')).message;
    await waitFor(() => sql(`SELECT count(*) FROM messages WHERE id = '${later.id}'`) === '1', 'the later message stored');
    assert.equal(sql(`SELECT count(*) FROM messages WHERE id = '${lost.id}'`), '0');
    sql('DROP TRIGGER e2e_refuse_room_3;');
    const texts = await page(`${repo} return (await repo.listRoomMessages('room-svc-3')).map((m) => m.id);`);
    assert.ok(texts.includes(lost.id));
    assert.equal(sql(`SELECT count(*) FROM messages WHERE id = '${lost.id}'`), '1');
  });

  it('marks a dismissed group "Delete" and shows "群組已解散"', async () => {
    await control('push-kind', { kind: 'dismiss', tenantId: TENANT, roomId: 'room-line-group-1' });
    await waitFor(() => sql("SELECT status FROM chat_rooms WHERE id = 'room-line-group-1'") === 'Delete', 'the dismissed room');
    await settled();
    const shown = await page(`${repo} return (await repo.listLocalRoomMessages('room-line-group-1')).filter((m) => m.event?.eventName === 'RoomDismiss').map((m) => m.text);`);
    assert.deepEqual(shown, ['群組已解散']);
    assert.ok(await page("return window.__chatSeen.some((m) => m.roomId === 'room-line-group-1' && m.text === '群組已解散');"));
  });

  it('keeps a retracted message retracted when it is delivered again', async () => {
    const { message, envelope } = await customerWrites('room-svc-2', '這則會被收回');
    await waitFor(() => sql(`SELECT count(*) FROM messages WHERE id = '${message.id}'`) === '1', 'the stored message');
    await control('push-kind', { kind: 'message-retract', tenantId: TENANT, roomId: 'room-svc-2', messageId: message.id, retractorId: message.senderId, retractorName: message.senderName });
    await waitFor(() => sql(`SELECT content_type FROM messages WHERE id = '${message.id}'`) === 'recall', 'the recall');
    assert.equal((await control('push', { envelope })).acknowledged, true);
    await settled();
    assert.deepEqual(rows(`SELECT content, content_type FROM messages WHERE id = '${message.id}'`), [{ content: '已收回', content_type: 'recall' }]);
  });

  it('asks the backend for a first page even with local messages', async () => {
    const before = (await operations('getLessThanSquenceMessages')).length;
    assert.ok(Number(sql("SELECT count(*) FROM messages WHERE room_id = 'room-svc-2'")) > 0);
    const ids = await page(`${repo} return (await repo.listRoomMessages('room-svc-2')).map((m) => m.id);`);
    assert.equal((await operations('getLessThanSquenceMessages')).length, before + 1);
    assert.ok(ids.includes('room-svc-2-msg-1'));
  });

  it('answers 20 LINE groups and more for limit 20 over 21', async () => {
    const values = Array.from({ length: 21 }, (_, i) => `('e2e-lg-${String(i).padStart(2, '0')}', '群組 ${i}', 'new_case', 'LINE_GROUP', '${TENANT}', '2030-01-01T00:00:${String(i).padStart(2, '0')}.000Z')`);
    sql(`INSERT INTO chat_rooms (id, name, status, room_type, tenant_id, update_time) VALUES ${values.join(', ')};`);
    const page1 = await page(`${repo} const p = await repo.listLineGroupChatRoomsWithPagination({ limit: 20 }); return { hasMore: p.hasMore, ids: p.rooms.map((r) => r.id) };`);
    assert.equal(page1.hasMore, true);
    assert.equal(page1.ids.length, 20);
    assert.equal(page1.ids[0], 'e2e-lg-20');
  });

  it('shows a send the backend holds as failed, and its resend reaches the backend once', async () => {
    await control('hold', { operationName: 'SendMessage' });
    const sendsBefore = (await operations('SendMessage')).length;
    await page(`${repo} window.__send = 'pending'; repo.sendMessage({ id: 'e2e-send-1', roomId: 'room-svc-2', type: 'text', text: '請稍候' }).then(() => (window.__send = 'sent'), (e) => (window.__send = 'failed:' + e.message)); return true;`);
    await waitFor(() => sql("SELECT status FROM messages WHERE id = 'e2e-send-1'") === 'failed', 'the failed send', 60_000);
    assert.equal(sql("SELECT has_failed FROM chat_rooms WHERE id = 'room-svc-2'"), '1');
    assert.equal(await page('return window.__send;'), 'failed:發送逾時');
    await page(`${repo} window.__resend = 'pending'; repo.sendMessage({ id: 'e2e-send-1', roomId: 'room-svc-2', type: 'text', text: '請稍候' }).then((m) => (window.__resend = m.status), (e) => (window.__resend = 'failed:' + e.message)); return true;`);
    await waitFor(() => sql("SELECT status FROM messages WHERE id = 'e2e-send-1'") === 'sending', 'the resend stored as sending');
    await control('release', { operationName: 'SendMessage' });
    await waitFor(async () => (await page('return window.__resend;')) === 'sent', 'the resend answered');
    await waitFor(() => sql("SELECT status FROM messages WHERE id = 'e2e-send-1'") === 'sent', 'the message sent');
    assert.equal(sql("SELECT has_failed FROM chat_rooms WHERE id = 'room-svc-2'"), '0');
    assert.equal((await operations('SendMessage')).length - sendsBefore, 2, 'the first send and one resend');
    const stored = await control(`workspace?tenantId=${TENANT}&roomId=room-svc-2`);
    assert.equal(stored.messages.filter((m) => m.id === 'e2e-send-1').length, 1);
  });
});
