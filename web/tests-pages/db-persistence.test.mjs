// The in-page database in Chromium: its image survives a reload, each account has its own, the
// WebAssembly engine comes from the app's own origin, and an unreadable image is kept aside.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startPages } from './harness.mjs';

const FIXTURE = '/tests-pages/fixtures/db-page.html';

async function openDbPage(pages) {
  const page = await pages.open(FIXTURE);
  await page.waitForFunction(() => window.dbPage?.ready === true);
  return page;
}

const setValue = (page, account, key, value) =>
  page.evaluate(
    async ([a, k, v]) => {
      window.dbPage.signIn(a);
      return window.dbPage.execute('INSERT OR REPLACE INTO user_config (key, value) VALUES (?, ?)', [k, v]);
    },
    [account, key, value],
  );

const values = (page, account) =>
  page.evaluate(async (a) => {
    window.dbPage.signIn(a);
    return (await window.dbPage.query('SELECT key, value FROM user_config ORDER BY key')).map((r) => `${r.key}=${r.value}`);
  }, account);

describe('in-page database in Chromium', () => {
  let pages;
  before(async () => {
    pages = await startPages();
  });
  after(async () => {
    await pages?.stop();
  });

  // The page saves as soon as it is asked to leave, while the next page is still on its way (as
  // over any real network); a save left to the moment the old page is torn down may never commit.
  it('keeps a write across a reload that comes before the debounced save', async () => {
    const page = await openDbPage(pages);
    assert.equal(await setValue(page, 'reload', 'greeting', 'héllo\u0000 wörld'), 1);
    await page.route(`**${FIXTURE}`, async (route) => {
      await new Promise((resolve) => setTimeout(resolve, 600));
      await route.continue();
    });
    await page.reload();
    await page.waitForFunction(() => window.dbPage?.ready === true);
    assert.deepEqual(await values(page, 'reload'), ['greeting=héllo\u0000 wörld']);
    await page.close();
  });

  it('gives each account its own database, A → B → A', async () => {
    const page = await openDbPage(pages);
    await setValue(page, 'acct-a', 'who', 'a');
    await setValue(page, 'acct-b', 'who', 'b');
    assert.deepEqual(await values(page, 'acct-a'), ['who=a']);
    assert.deepEqual(await values(page, 'acct-b'), ['who=b']);
    const names = await page.evaluate(async () => (await indexedDB.databases()).map((d) => d.name).sort());
    assert.ok(names.includes('kova-acct-a') && names.includes('kova-acct-b'), names.join(','));
    await page.close();
  });

  it('loads the engine module from the app origin', async () => {
    const page = await pages.context.newPage();
    const wasm = [];
    page.on('response', (response) => {
      if (response.url().endsWith('.wasm')) wasm.push([new URL(response.url()).origin, new URL(response.url()).pathname, response.status()]);
    });
    await page.goto(`${pages.origin}${FIXTURE}`);
    await page.waitForFunction(() => window.dbPage?.ready === true);
    await values(page, 'origin');
    assert.equal(wasm.length, 1);
    assert.equal(wasm[0][0], pages.origin);
    assert.match(wasm[0][1], /^\/assets\/sql-wasm-browser-[\w-]+\.wasm$/);
    assert.equal(wasm[0][2], 200);
    await page.close();
  });

  it('keeps an image it cannot open under the backup key and starts empty', async () => {
    const page = await openDbPage(pages);
    await page.evaluate(
      () =>
        new Promise((resolve, reject) => {
          const open = indexedDB.open('kova-broken', 1);
          open.onupgradeneeded = () => open.result.createObjectStore('database');
          open.onsuccess = () => {
            const tx = open.result.transaction('database', 'readwrite');
            tx.objectStore('database').put(new TextEncoder().encode('not a database '.repeat(100)), 'data');
            tx.oncomplete = () => {
              open.result.close();
              resolve();
            };
            tx.onerror = () => reject(tx.error);
          };
        }),
    );
    assert.deepEqual(await values(page, 'broken'), []);
    const backup = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const open = indexedDB.open('kova-broken');
          open.onsuccess = () => {
            const get = open.result.transaction('database').objectStore('database').get('data.backup');
            get.onsuccess = () => resolve(new TextDecoder().decode(get.result).slice(0, 15));
          };
        }),
    );
    assert.equal(backup, 'not a database ');
    await page.close();
  });
});
