// The room list in the real shell against the development backend, signed in as the demo agent: the
// seeded rooms with their previews and unread counts, a customer's new message that brings its
// room to the top of the list with its count, and who serves a room.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';
import { startSignedIn } from './lib/signed_in.mjs';

const TENANT = 'tenant-demo-1';

describe('the room list', () => {
  let signedIn;
  let page;
  /** The rows as drawn, top to bottom: room id, title, preview and unread badge. */
  const rows = () =>
    page(`return [...document.querySelectorAll('[data-testid="room-list-row"]')]
      .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
      .map((row) => ({
        id: row.dataset.roomId,
        title: row.querySelector('[data-testid="room-list-row-title"]')?.textContent,
        preview: row.querySelector('[data-testid="room-list-row-preview"]')?.textContent,
        unread: row.querySelector('[data-testid="room-list-row-unread"]')?.textContent ?? null,
        tag: row.querySelector('[data-testid="room-list-row-tag"]')?.textContent ?? null,
      }));`);
  const rowOf = async (id) => (await rows()).find((row) => row.id === id);

  before(async () => {
    signedIn = await startSignedIn();
    page = signedIn.page;
  });
  after(() => signedIn?.stop());

  it('shows the seeded rooms with their previews and unread counts', async () => {
    await waitFor(async () => (await rowOf('room-svc-1'))?.unread === '2', 'the first customer room with its 2 unread messages');
    assert.deepEqual(await rowOf('room-svc-1'), { id: 'room-svc-1', title: '王小明', preview: '訂單編號是 A1024', unread: '2', tag: null });
    await waitFor(async () => (await rowOf('room-svc-3'))?.preview === '訂單編號是 A1024', 'a served room with its preview');
    assert.equal((await rowOf('room-svc-3')).unread, null);
    assert.equal((await rows())[0].id, 'room-svc-1', 'the room with unread messages first');
  });

  it('a customer writes: the room moves to the top with its count', async () => {
    await control('customer-writes', { tenantId: TENANT, roomId: 'room-svc-3', text: '請問今天會出貨嗎' });
    await waitFor(async () => (await rows())[0]?.id === 'room-svc-3', 'the room at the top');
    await waitFor(async () => (await rows())[0]?.unread === '1', 'its count');
    assert.deepEqual((await rows())[0], { id: 'room-svc-3', title: '林美華', preview: '請問今天會出貨嗎', unread: '1', tag: null });
    assert.equal((await rowOf('room-svc-1')).unread, '2');
  });

  it('tags a room served by a colleague with their name, and none served by the agent', async () => {
    // The service names the agent by account id: the agent's own rooms carry no tag.
    await waitFor(async () => (await rowOf('room-svc-2'))?.title === 'Alice Chen', 'a room the agent serves');
    assert.equal((await rowOf('room-svc-2')).tag, null);
    await control('takeover', { tenantId: TENANT, roomId: 'room-svc-2', accountId: 'acc-demo-2' });
    await waitFor(async () => (await rowOf('room-svc-2'))?.tag === '王同事服務中', 'the colleague named on the room');
  });
});
