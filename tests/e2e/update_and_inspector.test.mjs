// The update check and the database inspector as a user meets them: a newer version offered by the
// backend opens the update dialog once the agent has signed in, the help menu's check says when nothing
// is newer, and the inspector lists the account database's tables, pages through one and shows what
// failing statements say.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control } from './lib/dev_backend.mjs';
import { startSignedIn } from './lib/signed_in.mjs';
import { waitFor } from './lib/shell.mjs';
import { openTeamPanel } from './lib/team_home.mjs';

const OFFER = {
  version: '1.0.5',
  upgradeKind: 'Force',
  description: '<p>Faster <b>sync</b></p><img src=x onerror="window.__ran = 1"><script>window.__ran = 1</script>',
  fileId: 'kova-update-105',
};

describe('update check and database inspector', () => {
  let run;
  before(async () => {
    run = await startSignedIn({ prepare: () => control('update', OFFER) });
  });
  after(() => run?.stop());

  const click = (selector) => run.shell.session.click(selector);
  const text = (selector) => run.text(selector);
  const toastShows = (words) => run.page('return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes(args[0]));', [words]);
  const openHelpMenu = async () => {
    await openTeamPanel(run.shell);
    await click('[data-testid="drawer-help"]');
    await waitFor(() => run.has('[data-testid="drawer-check-updates"]'), 'the help menu');
  };
  const drawerClosed = () => waitFor(async () => !(await run.has('[data-testid="drawer"]')), 'the team panel closed');

  it('shows the offered version once signed in, its description as text, and closes with "later"', async () => {
    await waitFor(() => run.has('[data-testid="update-dialog"]'), 'the update dialog');
    assert.match(await text('[data-testid="update-dialog"]'), /請更新至最新版本/);
    assert.equal(await text('[data-testid="update-current"]'), '目前版本 Ver 1.0.4');
    assert.equal(await text('[data-testid="update-new"]'), '新版本 Ver 1.0.5');
    assert.equal(await text('[data-testid="update-description"]'), 'Faster sync');
    assert.equal(await run.page('return window.__ran ?? null;'), null);
    await click('[data-testid="update-later"]');
    await waitFor(async () => !(await run.has('[data-testid="update-dialog"]')), 'the dialog closed');
  });

  it('checks again from the help menu: nothing newer is said in a toast', async () => {
    await control('update', {});
    await openHelpMenu();
    await click('[data-testid="drawer-check-updates"]');
    await waitFor(() => toastShows('目前已是最新版本'), 'the up-to-date toast');
    await drawerClosed();
    assert.equal(await run.has('[data-testid="update-dialog"]'), false);
  });

  it('inspector: lists the tables, pages through messages and shows what failing statements say', async () => {
    await openHelpMenu();
    await click('[data-testid="drawer-sqlite-debug"]');
    await drawerClosed();
    await waitFor(() => run.has('[data-testid="db-table-messages"]'), 'the table list');
    const counted = () => run.page('return document.querySelector("[data-testid=db-table-messages] span:last-child").textContent;');
    await waitFor(async () => /^\d+$/.test(await counted()), 'the messages counted');
    const total = Number(await counted());
    assert.ok(total > 0, `the synchronised messages are counted (${total})`);

    await click('[data-testid="db-table-messages"]');
    await waitFor(async () => (await text('[data-testid="db-preview-page"]'))?.startsWith('第 1 /'), 'the first page');
    await run.page('const select = document.querySelector("[data-testid=db-preview] select"); select.value = "20"; select.dispatchEvent(new Event("change", { bubbles: true })); return true;');
    const pages = Math.max(1, Math.ceil(total / 20));
    await waitFor(async () => (await text('[data-testid="db-preview-page"]')) === `第 1 / ${pages} 頁`, 'pages of 20');
    if (pages > 1) {
      await click('[data-testid="db-preview-next"]');
      await waitFor(async () => (await text('[data-testid="db-preview-page"]')) === `第 2 / ${pages} 頁`, 'the second page');
    }
    const rows = await run.page('return document.querySelectorAll("[data-testid=db-preview-grid] tbody tr").length;');
    assert.equal(rows, Math.min(20, total - (pages > 1 ? 20 : 0)));

    await click('[data-testid="db-tab-sql"]');
    // The console's text selected, then typed over, then run with its button.
    const runSql = async (sql) => {
      await run.page('document.querySelector("[data-testid=db-sql-input]").select(); return true;');
      await run.shell.session.sendKeys('[data-testid="db-sql-input"]', sql);
      await click('[data-testid="db-sql-run"]');
    };
    await runSql('SELECT * FROM no_such_table');
    await waitFor(async () => (await text('[data-testid="db-sql-error"]'))?.includes('no such table'), "the statement's error");
    await runSql("ATTACH DATABASE '/tmp/other.db' AS other");
    await waitFor(async () => /not authorized/.test((await text('[data-testid="db-sql-error"]')) ?? ''), 'ATTACH refused');
    await runSql('CREATE TABLE zz_scratch (n INTEGER)');
    await waitFor(() => run.has('[data-testid="db-table-zz_scratch"]'), 'the new table listed');
    await runSql('DROP TABLE zz_scratch');
    await waitFor(async () => !(await run.has('[data-testid="db-table-zz_scratch"]')), 'the dropped table gone from the list');
  });
});
