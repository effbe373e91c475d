import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startPages, watchScreens } from './harness.mjs';

describe('workspace page in Chromium', () => {
  let pages;
  before(async () => {
    pages = await startPages();
  });
  after(async () => {
    await pages?.stop();
  });

  it('boots the main page behind its spinner to the router', async () => {
    const page = await pages.open('/index.html', { initScript: watchScreens, waitFor: '[data-testid="app-router"]' });
    assert.deepEqual(await page.evaluate(() => window.screensSeen), ['spinner', 'router']);
    assert.equal(await page.title(), 'KovaClient个人版');
    assert.equal(await page.locator('html').getAttribute('lang'), 'en');
    assert.equal(await page.locator('[role="status"]').count(), 0);
    const font = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
    // The colour emoji face (emoji code points only) first, then the text fonts.
    assert.match(font, /^"Kova Emoji", Inter, "PingFang TC", .*"Noto Sans CJK TC"/);
    assert.deepEqual(pages.pageErrors, []);
    await page.close();
  });

  it('an unknown path falls back to the main page', async () => {
    const page = await pages.open('/no/such/page', { waitFor: '[data-testid="app-router"]' });
    assert.equal(await page.title(), 'KovaClient个人版');
    await page.close();
  });

  it('shows the failure screen with the log tail, and retry boots again', async () => {
    const page = await pages.open('/tests-pages/fixtures/boot-failure.html', { initScript: watchScreens, waitFor: 'h1' });
    assert.deepEqual(await page.evaluate(() => window.screensSeen), ['spinner', 'failure']);
    assert.equal(await page.locator('h1').textContent(), '應用初始化失敗');
    assert.match(await page.locator('.font-mono').first().textContent(), /data layer exploded/);

    await page.getByRole('button', { name: '查看詳細錯誤' }).click();
    const snapshot = await page.getByTestId('init-failure-log-snapshot').locator('pre').textContent();
    assert.match(snapshot, /^=== Frontend Logs ===\n\n/);
    assert.match(snapshot, /\[error\] \[Fixture\] opening the account database \{"token":"\[REDACTED\]"\}/);
    assert.doesNotMatch(snapshot, /secret-token-value/);
    assert.match(snapshot, /\n\n=== Backend Logs ===\n\n\[2026-12-16\]\[05:00:00\]\[app_lib\]\[INFO\] 应用启动，版本: 1\.0\.4\n.*earlier page failure$/);
    const fixture = await page.evaluate(() => window.fixture);
    assert.equal(fixture.devtoolsOpened, 1);
    assert.ok(fixture.commands.includes('read_log_tail'));
    assert.ok(fixture.commands.includes('log_frontend'));

    await Promise.all([page.waitForEvent('load'), page.getByRole('button', { name: '重試' }).click()]);
    await page.waitForSelector('h1');
    assert.equal(await page.getByTestId('init-failure-log-snapshot').count(), 0);
    await page.close();
  });
});
