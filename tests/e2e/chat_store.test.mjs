// The chat store in the real shell against the development backend, read through the page's store
// hook: the seed's rooms after a sign-in, a re-delivered message counted once, a send held past its
// time-out, and the message alerts (a notification on the bus while the main window is hidden, its
// click opening the room; a sound only while the window is visible).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { startNotificationService } from './lib/notification_service.mjs';
import { startShell, waitFor } from './lib/shell.mjs';
import { findWindow } from './lib/x11.mjs';

const TENANT = 'tenant-demo-1';

describe('the chat store in the shell', () => {
  let backend;
  let shell;
  let service;
  const page = async (body, args = []) => {
    const answer = await shell.evaluate(`const store = window.__kovaAutomation.chatStore(); const s = () => store.getState(); ${body}`, args);
    assert.equal(answer.rejected, undefined, answer.rejected);
    return answer.value;
  };
  const roomOf = (id) => page('return s().rooms.find((r) => r.id === args[0]) ?? null;', [id]);
  // A room keeps a structured message's content as its preview text (the room list makes it readable).
  const mainShown = (shown) => waitFor(() => findWindow(shell.pid, 'KovaDesktop')?.viewable === shown, `main ${shown ? 'shown' : 'hidden'}`);
  const lastNotification = () => service.ask({ cmd: 'last' });

  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    shell = await startShell({ keyring: true });
    service = startNotificationService(shell.env);
    assert.deepEqual(await service.ready, { ready: true });
    await shell.useWindow('main');
    const has = async (selector) => (await shell.evaluate('return document.querySelector(args[0]) !== null;', [selector])).value;
    await waitFor(() => has('[data-testid="login-qr"]'), 'the QR code');
    await waitFor(async () => (await control('phone')).last.qr, 'the QR once token');
    await control('phone', { action: 'Agree' });
    await waitFor(() => has('[data-testid="workspace"]'), 'the workspace');
    await waitFor(async () => (await control('sockets')).some((s) => s.login?.accountId === 'acc-demo-1'), 'the socket logged in');
    await waitFor(async () => (await shell.evaluate('return typeof window.__kovaAutomation?.chatStore;')).value === 'function', 'the chat store');
    // Counts the message sounds the page starts.
    await page('window.__plays = 0; const play = HTMLMediaElement.prototype.play; HTMLMediaElement.prototype.play = function () { window.__plays += 1; return play.call(this); };');
  });
  after(async () => {
    service?.stop();
    await shell?.stop();
    await backend?.stop();
  });

  // The messages page loads the lists and the frame starts the real-time feed: the store is read as
  // the user's screens leave it.
  it('holds the rooms of the seed after signing in', async () => {
    await waitFor(async () => (await page('return s().status;')) === 'success', 'the rooms loaded');
    const ids = await page('return s().rooms.map((r) => r.id);');
    for (const id of ['room-person-1', 'room-system-1', 'room-team-1', 'room-svc-1', 'room-svc-2', 'room-svc-3']) assert.ok(ids.includes(id), `${id} in ${ids}`);
    // The messages page loads the lists too; the robot rooms may land a moment after the status.
    await waitFor(async () => (await page('return s().robotRooms.length;')) > 0, 'the robot rooms');
    assert.deepEqual(await page('return s().robotRooms.map((r) => r.id);'), ['room-svc-4']);
  });

  it('raises the unread count once for a message pushed twice', async () => {
    // The customer's messages are stored by the backend, so a list refresh the messages page runs beside
    // this test answers the same count the pushes make. The second delivery carries no unread block: the
    // page must count it itself, and must not count it twice.
    const { envelope } = await control('customer-writes', { tenantId: TENANT, roomId: 'room-svc-1', text: '再問一次' });
    await waitFor(async () => (await roomOf('room-svc-1')).lastMessage.includes('再問一次'), 'the first delivery');
    const { unread: _unread, ...content } = envelope.content;
    await control('push', { accountId: 'acc-demo-1', envelope: { ...envelope, content } });
    // Envelopes are handled in order: once a later message to another room shows, the second delivery
    // was handled too. That message's unread block names only its own room.
    await control('customer-writes', { tenantId: TENANT, roomId: 'room-svc-2', text: '還有這個' });
    await waitFor(async () => (await roomOf('room-svc-2')).lastMessage.includes('還有這個'), 'the later message');
    const stored = await control(`workspace?tenantId=${TENANT}&roomId=room-svc-1`);
    assert.equal((await roomOf('room-svc-1')).unreadCount, stored.room.unreadCount);
  });

  it('marks a send held past 15 s failed, and sent once the backend answers, stored once', async () => {
    await control('hold', { operationName: 'SendMessage' });
    await page('window.__send = s().sendMessage({ roomId: "room-person-1", type: "text", text: "慢慢送" });');
    const status = () => page('return (s().messages["room-person-1"] ?? []).filter((m) => m.text === "慢慢送").map((m) => m.status);');
    await waitFor(async () => (await status()).join() === 'failed', 'the send failed', 40000);
    assert.equal((await roomOf('room-person-1')).lastMessage, '發送失敗');
    await control('release', { operationName: 'SendMessage' });
    await waitFor(async () => (await status()).join() === 'sent', 'the send turned sent');
    const stored = await control(`workspace?tenantId=${TENANT}&roomId=room-person-1`);
    assert.equal(stored.messages.filter((m) => JSON.stringify(m.content).includes('慢慢送')).length, 1);
  });

  it('notifies once while the main window is hidden, and the click opens the room with the message highlighted', async () => {
    await shell.invoke('hide_to_widget');
    await mainShown(false);
    await waitFor(async () => (await shell.evaluate('return window.__KOVA_INTERNALS__ !== undefined;')).value, 'the page');
    const before = await lastNotification();
    const { message } = await control('customer-writes', { tenantId: TENANT, roomId: 'room-svc-2', text: '我還在等回覆' });
    await waitFor(async () => (await lastNotification())?.id !== before?.id, 'a notification');
    const shown = await lastNotification();
    assert.equal(shown.body, '我還在等回覆');
    await service.ask({ cmd: 'invoke', id: shown.id, action: 'default' });
    await mainShown(true);
    await waitFor(async () => (await page('return s().activeWindowId;')) === 'room-svc-2', 'the room active');
    // The window is active as soon as it opens; the highlight follows once its first page is loaded.
    await waitFor(async () => (await page('return s().highlightedMessageByRoom["room-svc-2"];')) === message.id, 'the message highlighted');
    assert.ok((await page('return s().openWindows;')).includes('room-svc-2'));
  });

  it('with the main window visible: a sound for another room, neither for the active room, and no notification', async () => {
    await mainShown(true);
    // Each message comes after the sound throttle (800 ms) has passed, so a sound that should not
    // play would show in the count; messages are handled in order, so the last one settles the count.
    // The first waits too: the notification just before may have rung a moment ago.
    const pastThrottle = () => new Promise((r) => setTimeout(r, 900));
    await pastThrottle();
    const before = await lastNotification();
    const plays = await page('return window.__plays;');
    await control('customer-writes', { tenantId: TENANT, roomId: 'room-svc-3', text: '另一間的新訊息' });
    await waitFor(async () => (await roomOf('room-svc-3')).lastMessage.includes('另一間的新訊息'), 'the message in the list');
    await waitFor(async () => (await page('return window.__plays;')) === plays + 1, 'one sound');
    await pastThrottle();
    await control('customer-writes', { tenantId: TENANT, roomId: 'room-svc-2', text: '在看的這間' });
    await waitFor(async () => (await roomOf('room-svc-2')).lastMessage.includes('在看的這間'), 'the message in the open room');
    await pastThrottle();
    await control('customer-writes', { tenantId: TENANT, roomId: 'room-svc-3', text: '又一則' });
    await waitFor(async () => (await roomOf('room-svc-3')).lastMessage.includes('又一則'), 'the last message in the list');
    await waitFor(async () => (await page('return window.__plays;')) >= plays + 2, 'the second sound');
    await pastThrottle();
    assert.equal(await page('return window.__plays;'), plays + 2);
    assert.equal((await lastNotification())?.id, before?.id);
  });
});
