// A large team's customers in the real shell: with the development backend's large seed (5,000 customers in
// the first team), every customer is in the account database after the first synchronisation (read back with
// sqlite3), and the customers page lists the active ones without drawing every card.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { accountDatabase } from './lib/account_db.mjs';
import { control } from './lib/dev_backend.mjs';
import { startSignedIn } from './lib/signed_in.mjs';
import { makeHome, waitFor } from './lib/shell.mjs';

describe('the customers of a large team in the shell', () => {
  let signedIn;
  const home = makeHome();
  const { count } = accountDatabase(home);
  const page = (body, args = []) => signedIn.page(body, args);

  before(async () => {
    signedIn = await startSignedIn({ home, prepare: () => control('seed', { name: 'large' }) });
  });
  after(() => signedIn?.stop());

  it('has all 5,000 customers in the database after the first synchronisation', async () => {
    await waitFor(() => count("SELECT COUNT(*) FROM clients WHERE service_number_id = 'sn-demo-1' AND id LIKE 'bulk-contact-%'") === 5000, 'the 5,000 customers stored', 240000);
    assert.equal(count("SELECT COUNT(*) FROM customers WHERE id LIKE 'bulk-contact-%'"), 5000);
    const asked = (await control('requests')).filter((e) => e.kind === 'graphql' && e.operationName === 'ServiceNumberContactList');
    assert.ok(asked.every((e) => e.variables.request.pageSize === 1000), 'pages of the largest size');
  });

  it('lists the active customers on the customers page, drawing only the cards in sight', async () => {
    await page('document.querySelector(\'[data-testid="sidebar-nav-customers"]\').click(); return true;');
    await waitFor(() => page('return document.querySelector(\'[data-testid="crm-customer-tab-active"]\') !== null;'), 'the customers page');
    await page('document.querySelector(\'[data-testid="crm-customer-tab-active"]\').click(); return true;');
    await waitFor(async () => Number(await page('return document.querySelector(\'[data-testid="crm-customer-tab-active-count"]\')?.textContent ?? 0;')) > 1000, 'the active count');
    const cards = await page('return document.querySelectorAll(\'[data-testid^="crm-customer-row-"]\').length;');
    assert.ok(cards > 0 && cards < 100, `${cards} cards in the page`);
  });
});
