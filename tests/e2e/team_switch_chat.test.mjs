// A team switch as the agent meets it in the messages view of the real shell: the new team's own team chat
// opens when its settings ask for it (never the previous team's), a team whose settings don't ask opens
// nothing, and back in the first team "my chats" lists the rooms the agent serves at once.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startChatShell } from './lib/chat_shell.mjs';
import { control } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';

const FIRST = 'tenant-demo-1';
const SECOND = 'tenant-demo-2';

describe('the messages view across a team switch', () => {
  let chat;
  let page;
  let has;
  let windowOf;
  const click = (selector) => chat.shell.session.click(selector);
  const shownWindows = () => page('return [...document.querySelectorAll(\'[data-testid^="chat-window-room-"]\')].map((el) => el.dataset.testid.slice("chat-window-".length));');
  const listed = () => page('return [...document.querySelectorAll(\'[data-testid="room-list-row"]\')].map((el) => el.dataset.roomId);');
  /** Requests sent in `team` about a room of another team. */
  const strayRequests = async (since, team, room) => (await control(`requests?since=${since}`))
    .filter((e) => e.kind === 'graphql' && e.headers?.['x-tenant-id'] === team && JSON.stringify(e.variables ?? {}).includes(room))
    .map((e) => e.operationName);
  const switchTo = async (team) => {
    await waitFor(() => has('[data-testid="sidebar"][data-status="ready"]'), 'the sidebar');
    if (!(await has('[data-testid="drawer"]'))) await click('[data-testid="sidebar-team"]');
    await waitFor(() => has(`[data-testid="drawer-team-${team}"]`), `the panel listing ${team}`);
    await click(`[data-testid="drawer-team-${team}"]`);
    await waitFor(async () => !(await has('[data-testid="drawer"]')), 'the panel closed');
    await waitFor(async () => (await control('requests')).some((e) => e.operationName === 'SwitchTenant' && e.variables?.tenantId === team), `the switch to ${team} asked`);
  };

  before(async () => {
    chat = await startChatShell({ keyring: true });
    ({ page, has, windowOf } = chat);
    await waitFor(() => has(windowOf('room-team-1')), 'the first team\'s chat opened by itself', 60000);
  });
  after(() => chat?.stop());

  it('opens the new team\'s own team chat, never the previous team\'s', async () => {
    const since = (await control('requests')).at(-1)?.seq ?? 0;
    await switchTo(SECOND);
    await waitFor(() => has(windowOf('room-team-2')), 'the second team\'s chat opened by itself', 30000).catch(async (error) => {
      throw new Error(`${error.message}: windows ${JSON.stringify(await shownWindows())}, address ${await page('return location.hash;')}`);
    });
    await page('const repo = await window.__kovaAutomation.chatRepository(); await repo.realtime.whenIdle(); return true;');
    assert.deepEqual(await shownWindows(), ['room-team-2']);
    assert.deepEqual(await strayRequests(since, SECOND, 'room-team-1'), []);
  });

  it('opens no team chat in a team whose settings don\'t ask, and lists the rooms the agent serves at once', async () => {
    await page('localStorage.setItem(args[0], JSON.stringify({ autoOpenTenantChat: false })); return true;', [`tenant-settings-${FIRST}`]);
    await switchTo(FIRST);
    await chat.shell.session.click('[data-testid="room-list-tab-processing"]');
    await waitFor(async () => {
      const ids = await listed();
      return ['room-svc-2', 'room-svc-3'].every((id) => ids.includes(id));
    }, 'the served rooms listed').catch(async (error) => {
      throw new Error(`${error.message}: ${JSON.stringify(await listed())}`);
    });
    await page('const repo = await window.__kovaAutomation.chatRepository(); await repo.realtime.whenIdle(); return true;');
    assert.deepEqual(await shownWindows(), []);
  });
});
