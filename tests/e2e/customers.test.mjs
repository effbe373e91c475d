// The customers page and the customer profile in the real shell against the development backend: the
// categories and the tab kept across a restart, VIP and favourite marked from a card (the backend and the
// account database read back with sqlite3 agree), a refused VIP mark rolled back with the backend's message,
// remark, notes and labels edited in a chat window's right panel and shown on the customers page, a
// colleague's VIP mark pushed by the backend appearing in the open profile, and a card opening its room.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { accountDatabase } from './lib/account_db.mjs';
import { BACKEND, control, startDevBackend } from './lib/dev_backend.mjs';
import { pageCall, roomsReady, signInByPhone } from './lib/signed_in.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';

/** A colleague (the team's second account) marks a customer VIP through the backend's API; answers the binding. */
async function colleagueMarksVip(contactId) {
  const token = `colleague-${Date.now()}`;
  await control('tokens', { token, accountId: 'acc-demo-2' });
  const response = await fetch(`${BACKEND}/graphql`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', satoken: token, 'x-tenant-id': TENANT },
    body: JSON.stringify({
      operationName: 'VipBindLabelObject',
      query: 'mutation VipBindLabelObject($request: VipLabelObjectBindRequest!) { vipBindLabelObject(request: $request) { success msg data { id labelId objectId serviceNumberId status createTime updateTime } } }',
      variables: { request: { objectId: contactId, serviceNumberId: 'sn-demo-1' } },
    }),
  });
  const body = await response.json();
  assert.equal(body.errors, undefined, JSON.stringify(body.errors));
  assert.equal(body.data.vipBindLabelObject.success, true);
  return body.data.vipBindLabelObject.data;
}

describe('customers and their profile in the shell', () => {
  let backend;
  let shell;
  const home = makeHome();
  const { rows } = accountDatabase(home);
  const page = (body, args = []) => pageCall(shell)(body, args);
  const has = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  const text = (selector) => page('return document.querySelector(args[0])?.textContent ?? null;', [selector]);
  const attr = (selector, name) => page('return document.querySelector(args[0])?.getAttribute(args[1]) ?? null;', [selector, name]);
  const click = (selector) => page('document.querySelector(args[0]).click(); return true;', [selector]);
  const rightClick = (selector) =>
    page('document.querySelector(args[0]).dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2 })); return true;', [selector]);
  const type = (selector, value) =>
    page(
      `const field = document.querySelector(args[0]);
       const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
       field.focus();
       Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, args[1]);
       field.dispatchEvent(new Event('input', { bubbles: true }));
       return true;`,
      [selector, value],
    );
  const press = (selector, key) => page('document.querySelector(args[0]).dispatchEvent(new KeyboardEvent("keydown", { key: args[1], bubbles: true, cancelable: true })); return true;', [selector, key]);
  const toastShown = (words) => page('return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => args[0].every((w) => t.textContent.includes(w)));', [words]);
  const stored = (kind) => control(`workspace?tenantId=${TENANT}&kind=${kind}`);
  const storedList = async (kind) => Object.values(await stored(kind));
  const goTo = (hash) => page('location.hash = args[0]; return true;', [hash]);
  const inPanel = (roomId, selector) => `[data-testid="chat-window-${roomId}"] [data-testid="right-panel"] ${selector}`;

  const openCustomers = async () => {
    await click('[data-testid="sidebar-nav-customers"]');
    await waitFor(() => has('[data-testid="customers-view"]'), 'the customers page');
  };

  const startSignedInShell = async () => {
    shell = await startShell({ home, keyring: true });
  };

  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    await startSignedInShell();
    await signInByPhone(shell);
    await roomsReady(shell);
    await waitFor(() => rows("SELECT id FROM clients WHERE id = 'contact-1'").length === 1, 'the customers synchronised', 60000);
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
  });

  it('opens the customers page from the sidebar, shows the categories with their counts and keeps the chosen one', async () => {
    await openCustomers();
    await waitFor(() => has('[data-testid="crm-client-dashboard"]'), 'the overview while nobody is selected');
    await click('[data-testid="crm-customer-tab-active"]');
    await waitFor(() => has('[data-testid="crm-customer-row-contact-1"]'), 'an active customer listed');
    assert.equal(await text('[data-testid="crm-customer-tab-active-count"]'), '4');
    assert.equal(await page('return localStorage.getItem("crm:client-view:active-category");'), 'active');
    await click('[data-testid="crm-customer-tab-favorite"]');
    await waitFor(() => has('[data-testid="crm-customer-empty"]'), 'the empty favourites');
    await click('[data-testid="crm-customer-tab-active"]');
    await waitFor(() => has('[data-testid="crm-customer-row-contact-3"]'), 'the active customers again');
  });

  it('marks a VIP and a favourite from a card menu; the backend and the database agree', async () => {
    await rightClick('[data-testid="crm-customer-row-contact-3"]');
    await waitFor(() => has('[data-testid="crm-customer-menu-vip"]'), 'the card menu');
    await click('[data-testid="crm-customer-menu-vip"]');
    await waitFor(async () => (await storedList('vips')).some((v) => v.objectId === 'contact-3' && v.status === 'Enable'), 'the VIP mark on the backend');
    await waitFor(() => rows("SELECT is_vip FROM clients WHERE id = 'contact-3'")[0]?.is_vip === 1, 'the VIP mark in the database');
    await waitFor(() => has('[data-testid="crm-customer-tab-vip-count"]'), 'the VIP count');

    await rightClick('[data-testid="crm-customer-row-contact-3"]');
    await waitFor(() => has('[data-testid="crm-customer-menu-favorite"]'), 'the card menu again');
    await click('[data-testid="crm-customer-menu-favorite"]');
    await waitFor(async () => (await storedList('favorites')).some((f) => f.objectId === 'contact-3' && f.accountId === 'acc-demo-1' && f.status === 'Enable'), 'the favourite on the backend');
    await waitFor(() => rows("SELECT client_id FROM client_favorites WHERE user_id = 'acc-demo-1'").some((r) => r.client_id === 'contact-3'), 'the favourite in the database');
    await waitFor(async () => (await text('[data-testid="crm-customer-tab-favorite-count"]')) === '1', 'the favourites count');
  });

  it('a card opens the customer\'s room in the messages page; its avatar opens the room with the profile beside it', async () => {
    await click('[data-testid="crm-customer-row-contact-1"]');
    await waitFor(() => has('[data-testid="chat-window-room-svc-1"]'), 'the customer\'s room in the messages page');
    assert.equal(await page('return location.hash.startsWith("#/messages");'), true);
    assert.equal(await has('[data-testid="chat-window-room-svc-1"] [data-testid="right-panel"]'), false);

    await openCustomers();
    await click('[data-testid="crm-customer-avatar-contact-1"]');
    await waitFor(() => has(inPanel('room-svc-1', '[data-testid="crm-customer-profile"]')), 'the profile in the room\'s right panel');
    await waitFor(async () => (await text(inPanel('room-svc-1', '[data-testid="crm-profile-name"]'))) === '王小明', 'the customer\'s name');
    await waitFor(async () => (await attr(inPanel('room-svc-1', '[data-testid="crm-profile-vip"]'), 'disabled')) === null, 'the actions once the detail came');
  });

  it('edits remark, notes and labels in the right panel; the customers page shows them', async () => {
    const panel = (selector) => inPanel('room-svc-1', selector);
    await click(panel('[data-testid="crm-profile-remark"]'));
    await waitFor(() => has('[data-testid="crm-remark-input"]'), 'the remark dialog');
    await type('[data-testid="crm-remark-input"]', '明哥');
    await click('[data-testid="crm-remark-save"]');
    await waitFor(async () => (await stored('contacts'))['contact-1']?.alias === '明哥', 'the remark on the backend');
    await waitFor(() => rows("SELECT remark_name FROM customers WHERE id = 'contact-1'")[0]?.remark_name === '明哥', 'the remark in the database');

    const long = '長備註'.repeat(3400);
    await click(panel('[data-testid="crm-profile-notes-edit"]'));
    await waitFor(() => has(panel('[data-testid="crm-profile-notes-input"]')), 'the notes editor');
    await type(panel('[data-testid="crm-profile-notes-input"]'), `  ${long}  `);
    await click(panel('[data-testid="crm-profile-notes-save"]'));
    await waitFor(async () => (await stored('contacts'))['contact-1']?.description === long, 'the trimmed notes on the backend');
    await waitFor(() => rows("SELECT notes FROM customers WHERE id = 'contact-1'")[0]?.notes === long, 'the notes in the database');
    // The profile reads the customer again after each change, which ends any label editing: wait for it.
    await waitFor(async () => (await text(panel('[data-testid="crm-profile-notes-text"]'))) === long, 'the notes shown');

    // A reading of the customer that lands after the edit began ends the editing (the inputs changed): begin again then.
    const field = panel('[data-testid="crm-profile-labels"] input');
    await waitFor(async () => {
      if (!(await has(field))) await click(panel('[data-testid="crm-profile-labels-edit"]'));
      if (!(await has(field))) return false;
      // The editor can also close between the look and the keys: try again then.
      try {
        await type(field, '回購客');
        await press(field, 'Enter');
      } catch {
        return false;
      }
      return (await text(panel('[data-testid="crm-profile-labels"]')))?.includes('回購客');
    }, 'the label in the draft');
    await click(panel('[data-testid="crm-profile-labels-save"]'));
    await waitFor(
      () => rows("SELECT l.name FROM contact_labels b JOIN labels l ON l.id = b.label_id WHERE b.contact_id = 'contact-1'").some((r) => r.name === '回購客'),
      'the label bound in the database',
    );
    const label = (await storedList('labels')).find((l) => l.name === '回購客');
    assert.ok(label, 'the label created on the backend');
    assert.ok((await storedList('labelObjects')).some((b) => b.labelId === label.id && b.objectId === 'contact-1' && b.status === 'Enable'), 'the label bound on the backend');

    await goTo('#/customers?customerId=contact-1');
    await waitFor(() => has('[data-testid="customers-view"] [data-testid="crm-customer-profile"]'), 'the profile on the customers page');
    const profile = (selector) => `[data-testid="customers-view"] [data-testid="crm-customer-profile"] ${selector}`;
    await waitFor(async () => (await text(profile('[data-testid="crm-profile-remark"]')))?.includes('明哥'), 'the remark');
    await waitFor(async () => (await text(profile('[data-testid="crm-profile-notes-text"]'))) === long, 'the notes');
    await waitFor(async () => (await text(profile('[data-testid="crm-profile-labels"]')))?.includes('回購客'), 'the label');
    await waitFor(async () => (await text('[data-testid="crm-customer-row-contact-1"] [data-testid="crm-customer-row-name"]')) === '明哥', 'the card named by the remark');
  });

  it('a refused VIP mark is rolled back with the backend\'s message', async () => {
    const profile = '[data-testid="customers-view"] [data-testid="crm-customer-profile"] [data-testid="crm-profile-vip"]';
    assert.equal(await attr(profile, 'aria-pressed'), 'false');
    await control('fault', { match: { operationName: 'VipBindLabelObject' }, envelope: { success: false, msg: 'VIP 名額已滿', code: 'VIP_QUOTA' }, times: 1 });
    await click(profile);
    await waitFor(() => toastShown(['標記 VIP 失敗', 'VIP 名額已滿']), 'the failure with the backend\'s message');
    await waitFor(async () => (await attr(profile, 'aria-pressed')) === 'false', 'the mark rolled back');
    assert.equal(rows("SELECT is_vip FROM clients WHERE id = 'contact-1'")[0]?.is_vip, 0);
  });

  it('a colleague\'s VIP mark pushed by the backend shows in the open profile', async () => {
    const binding = await colleagueMarksVip('contact-1');
    await control('push-kind', { kind: 'label-object', tenantId: TENANT, to: 'acc-demo-1', event: 'VIPBind', labelObject: binding });
    const profile = '[data-testid="customers-view"] [data-testid="crm-customer-profile"] [data-testid="crm-profile-vip"]';
    await waitFor(async () => (await attr(profile, 'aria-pressed')) === 'true', 'the VIP mark in the open profile');
    assert.equal(rows("SELECT is_vip FROM clients WHERE id = 'contact-1'")[0]?.is_vip, 1);
  });

  it('the chosen category is still chosen after a restart', async () => {
    await shell.stop({ keepHome: true });
    await startSignedInShell();
    await shell.useWindow('main');
    await waitFor(() => has('[data-testid="remembered-login"]'), 'the remembered login');
    await shell.session.click('[data-testid="remembered-login"] button');
    await waitFor(async () => (await text('[data-testid="remembered-status"]')) === '等待手機端確認', 'waiting for the phone');
    await control('phone', { kind: 'remember', action: 'Agree' });
    await waitFor(() => has('[data-testid="workspace"]'), 'the workspace after the restart', 60000);
    await openCustomers();
    await waitFor(async () => (await attr('[data-testid="crm-customer-tab-active"]', 'aria-selected')) === 'true', 'the active category chosen');
  });
});
