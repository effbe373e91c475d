// A team switch as the agent meets it in the messages view of the real shell: the new team's own team chat
// opens when its settings ask for it (never the previous team's), a team whose settings don't ask opens
// nothing, and back in the first team "my chats" lists the rooms the agent serves at once. Neither switch lets a
// request about one team's rooms, service numbers, people or customers go out under the other team's header.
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
  /** Every text value inside a request's variables. */
  const textsOf = (value) => (typeof value === 'string' ? [value] : value && typeof value === 'object' ? Object.values(value).flatMap(textsOf) : []);
  /**
   * The teams of each room (its own and those it is shared with), service number, employee and customer of the
   * two teams; the account's own room (kept with its first team) belongs to the account, asked about in every team.
   */
  const teamsOfObjects = async () => {
    const teams = new Map();
    for (const team of [FIRST, SECOND]) {
      for (const kind of ['rooms', 'serviceNumbers', 'employees', 'contacts']) {
        for (const [id, item] of Object.entries(await control(`workspace?tenantId=${team}&kind=${kind}`))) {
          if (!(kind === 'rooms' && item.type === 'person')) teams.set(id, new Set([team, ...(item.sharedTenantIds ?? [])]));
        }
      }
    }
    return teams;
  };
  /** Requests sent under one team's header that name another team's objects: work begun before a switch sent after it. */
  const strayRequests = async (since) => {
    const teams = await teamsOfObjects();
    return (await control(`requests?since=${since}`))
      .filter((e) => e.kind === 'graphql' && e.headers?.['x-tenant-id'])
      .flatMap((e) => textsOf(e.variables ?? {})
        .filter((text) => teams.has(text) && !teams.get(text).has(e.headers['x-tenant-id']))
        .map((text) => `${e.operationName} ${text} sent in ${e.headers['x-tenant-id']}`));
  };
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
    assert.deepEqual(await strayRequests(since), []);
  });

  it('opens no team chat in a team whose settings don\'t ask, and lists the rooms the agent serves at once', async () => {
    const since = (await control('requests')).at(-1)?.seq ?? 0;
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
    assert.deepEqual(await strayRequests(since), []);
  });
});
