// The service tabs' counts as the agent sees them in the real shell against the development backend: the
// serving tab's count drops when the agent ends a service, and the team room's waiting handovers go once a
// colleague has taken the room over.
import { after, before, describe, it } from 'node:test';
import { startChatShell } from './lib/chat_shell.mjs';
import { control, mutationAs } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const COLLEAGUE_TOKEN = 'service-counts-colleague-token';

describe('the service tabs\' counts', () => {
  let chat;
  let page;
  let has;
  let windowOf;
  const click = (selector) => chat.shell.session.click(selector);
  const row = (roomId) => `[data-testid="room-list-row"][data-room-id="${roomId}"]`;
  const servingCount = () => chat.textOf('[data-testid="room-list-tab-processing-count"]');
  const openRoom = async (roomId) => {
    await click('[data-testid="room-list-tab-processing"]');
    await waitFor(() => has(row(roomId)), `${roomId} listed`);
    await click(`${row(roomId)} [data-testid="room-list-row-title"]`);
    await waitFor(() => has(windowOf(roomId)), `the window of ${roomId}`);
  };

  before(async () => {
    chat = await startChatShell({ keyring: true, prepare: () => control('tokens', { token: COLLEAGUE_TOKEN, accountId: 'acc-demo-2' }) });
    ({ page, has, windowOf } = chat);
    await waitFor(() => has(windowOf('room-team-1')), 'the team chat opened by itself', 60000);
  });
  after(() => chat?.stop());

  it('drops the serving count when the agent ends a service', async () => {
    await openRoom('room-svc-3');
    const before = await servingCount();
    await waitFor(() => has(`${windowOf('room-svc-3')} [data-testid="service-bar-end"]`), 'the end of service');
    await click(`${windowOf('room-svc-3')} [data-testid="service-bar-end"]`);
    if (await waitFor(() => has('[data-testid="end-service-confirm"]'), 'the end-service dialog', 5000).then(() => true, () => false)) await click('[data-testid="end-service-confirm"]');
    await waitFor(async () => (await control(`workspace?tenantId=${TENANT}&roomId=room-svc-3`)).room.sessionStatus === 'AgentStop', 'the service ended on the backend');
    const expected = `(${Number(before.replace(/\D/g, '')) - 1})`;
    await waitFor(async () => (await servingCount()) === expected, `the serving count at ${expected}`).catch(async (error) => {
      throw new Error(`${error.message}: it shows ${await servingCount()}, before ${before}`);
    });
  });

  it('drops the waiting handovers once a colleague took the room over', async () => {
    await openRoom('room-svc-2');
    const inWindow = (selector) => `${windowOf('room-svc-2')} ${selector}`;
    await waitFor(() => has(inWindow('[data-testid="handover-change"]')), 'the handover button');
    await click(inWindow('[data-testid="handover-change"]'));
    await waitFor(() => has('[data-testid="handover-panel"]'), 'the handover panel');
    await chat.shell.session.sendKeys('[data-testid="handover-note"]', '我要下班了');
    await click('[data-testid="handover-submit"]');
    await waitFor(async () => (await control(`workspace?tenantId=${TENANT}&roomId=room-svc-2`)).room.isTransfer === true, 'the handover asked');
    await openRoom('room-team-1');
    const entry = `${windowOf('room-team-1')} [data-testid="transfer-reminder-entry"]`;
    await waitFor(async () => /1$/.test((await chat.textOf(entry)) ?? ''), 'one waiting handover');
    const accepted = await mutationAs({ token: COLLEAGUE_TOKEN, tenantId: TENANT }, 'TransferComplete', 'transferComplete', { roomId: 'room-svc-2' });
    if (!accepted.success) throw new Error(accepted.msg);
    await waitFor(async () => !(await has(entry)), 'no waiting handover').catch(async (error) => {
      throw new Error(`${error.message}: ${await chat.textOf(entry)}`);
    });
  });
});
