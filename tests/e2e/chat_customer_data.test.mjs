// Customer data in a chat window of the real program: the customer's name from the CRM (an alias a
// colleague gave) becomes the room's name, and a colleague's VIP mark pushed by the backend reaches
// the open window's room without reopening it.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startChatShell } from './lib/chat_shell.mjs';
import { BACKEND, control, mutationAs } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const COLLEAGUE = { token: 'colleague-token', tenantId: TENANT };
const ALIAS = '林小姐（老客戶）';

describe('customer data in the chat window', () => {
  let chat;
  before(async () => {
    chat = await startChatShell({
      prepare: async () => {
        await control('tokens', { token: COLLEAGUE.token, accountId: 'acc-demo-2' });
        // A colleague names the customer of room-svc-3 in the CRM.
        const named = await mutationAs(COLLEAGUE, 'UpdateTenantContact', 'updateTenantContact', { id: 'contact-3', alias: ALIAS });
        assert.equal(named.success, true);
      },
    });
    // The owner's team chat opens by itself; a room opened before it lands would be closed by it.
    await waitFor(async () => (await chat.page('return s().openWindows;')).includes('room-team-1'), 'the team chat opened by itself', 60000);
  });
  after(() => chat?.stop());

  const inWindow = (roomId, selector) => `${chat.windowOf(roomId)} ${selector}`;

  it('names the room by the customer\'s CRM name, and a colleague\'s VIP mark reaches the open window', async () => {
    const roomId = 'room-svc-3';
    await chat.openWindow(roomId);
    await waitFor(async () => (await chat.textOf(inWindow(roomId, '[data-testid="chat-window-title"]'))) === ALIAS, 'the CRM name as the title');
    await waitFor(async () => (await chat.textOf(`[data-room-id="${roomId}"]`))?.includes(ALIAS), 'the CRM name in the room list');
    assert.equal(await chat.page('return s().rooms.find((r) => r.id === args[0]).isVip ?? false;', [roomId]), false);

    const response = await fetch(`${BACKEND}/graphql`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', satoken: COLLEAGUE.token, 'x-tenant-id': TENANT },
      body: JSON.stringify({
        operationName: 'VipBindLabelObject',
        query: 'mutation VipBindLabelObject($request: VipLabelObjectBindRequest!) { vipBindLabelObject(request: $request) { success data { id labelId objectId serviceNumberId status createTime updateTime } } }',
        variables: { request: { objectId: 'contact-3', serviceNumberId: 'sn-demo-1' } },
      }),
    });
    const mark = (await response.json()).data.vipBindLabelObject;
    assert.equal(mark.success, true);
    await control('push-kind', { kind: 'label-object', tenantId: TENANT, to: 'acc-demo-1', event: 'VIPBind', labelObject: mark.data });
    await waitFor(() => chat.page('return s().rooms.find((r) => r.id === args[0]).isVip === true;', [roomId]), 'the VIP mark in the open window\'s room');
    assert.equal(await chat.has(chat.windowOf(roomId)), true);
  });
});
