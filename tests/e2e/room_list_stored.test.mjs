// The rooms of the room list are kept in the account database, in the real shell against the development backend:
// right after a QR sign-in every room any tab lists is a row of `chat_rooms`, and a program started again shows
// them while the backend's room lists are still on their way.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { accountDatabase } from './lib/account_db.mjs';
import { control, startRememberingBackend } from './lib/dev_backend.mjs';
import { pageCall, roomsReady, startSignedInOn } from './lib/signed_in.mjs';
import { makeHome, removeHome, waitFor } from './lib/shell.mjs';

const TABS = ['robot', 'processing', 'done', 'group'];
const LIST_OPERATIONS = ['EndRoomList', 'RobotRoomList', 'LineGroupList', 'WeightSyncRoomList'];

describe('the rooms of the room list kept on this device', () => {
  const home = makeHome();
  const db = accountDatabase(home);
  let backend;
  let shell;
  const page = (body, args = []) => pageCall(shell)(body, args);
  const listed = () => page('return [...document.querySelectorAll(\'[data-testid="room-list-row"]\')].map((el) => el.dataset.roomId);');
  /** Every room the tabs list, each tab clicked in turn as the agent looks through them. */
  const listedInTabs = async () => {
    const all = {};
    for (const tab of TABS) {
      await shell.session.click(`[data-testid="room-list-tab-${tab}"]`);
      await waitFor(() => page('return document.querySelector(args[0])?.getAttribute("aria-selected") === "true";', [`[data-testid="room-list-tab-${tab}"]`]), `the ${tab} tab`);
      all[tab] = await listed();
    }
    return all;
  };
  const storedIds = () => new Set(db.rows('SELECT id FROM chat_rooms').map((r) => r.id));

  before(async () => {
    backend = await startRememberingBackend(join(mkdtempSync(join(tmpdir(), 'kova-dev-backend-')), 'state.json'));
  });
  after(async () => {
    await shell?.stop({ keepHome: true });
    for (const operationName of LIST_OPERATIONS) await control('release', { operationName }).catch(() => {});
    await backend?.stop();
    await removeHome(home.root);
  });

  it('stores every room the tabs list right after a QR sign-in', async () => {
    shell = await startSignedInOn(home, { first: true });
    await roomsReady(shell);
    const tabs = await listedInTabs();
    const shown = [...new Set(Object.values(tabs).flat())];
    assert.ok(tabs.processing.length > 0 && tabs.robot.length > 0, JSON.stringify(tabs));
    await waitFor(() => shown.every((id) => storedIds().has(id)), 'every listed room stored', 10000).catch((error) => {
      throw new Error(`${error.message}: missing ${JSON.stringify(shown.filter((id) => !storedIds().has(id)))} of ${JSON.stringify(tabs)}`);
    });
  });

  it('shows the stored rooms after a restart before the backend\'s room lists answer', async () => {
    const before = await listedInTabs();
    await shell.stop({ keepHome: true });
    shell = null;
    for (const operationName of LIST_OPERATIONS) await control('hold', { operationName });
    shell = await startSignedInOn(home, { first: false });
    for (const tab of ['processing', 'robot']) {
      await shell.session.click(`[data-testid="room-list-tab-${tab}"]`);
      await waitFor(async () => {
        const ids = await listed();
        return before[tab].every((id) => ids.includes(id));
      }, `the ${tab} rooms from the device`, 20000).catch(async (error) => {
        throw new Error(`${error.message}: ${JSON.stringify(await listed())}, wanted ${JSON.stringify(before[tab])}`);
      });
    }
    for (const operationName of LIST_OPERATIONS) await control('release', { operationName });
  });
});
