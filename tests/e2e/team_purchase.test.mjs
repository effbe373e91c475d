// Purchases in the real program as the team's owner: a robot package paid partly with points through the
// development backend's payment page in the embedded frame (the order paid on the backend, the points taken,
// the robot listed), a failed payment shown as failed, a payment page that misbehaves — a forged result from
// another origin, another order's result, an attempt to navigate the workspace's window — changing nothing;
// and a retention add-on bought the same way, then an unpaid one deleted.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { BACKEND, control } from './lib/dev_backend.mjs';
import { programPerTest } from './lib/program_per_test.mjs';
import { clickWhenUncovered, waitFor } from './lib/shell.mjs';
import { openAdminTab, openTeamHome } from './lib/team_home.mjs';

const TEAM = 'tenant-demo-1';
const DIALOG = '[data-testid="payment-dialog"]';
const FRAME = '[data-testid="payment-frame"]';

const teamPart = (kind) => control(`workspace?tenantId=${TEAM}&kind=${kind}`);
const orders = async () => (await teamPart('admin')).orders ?? {};
const toasts = (page) => page('return [...document.querySelectorAll("[data-sonner-toast]")].map((t) => t.textContent);');
/** The order of the payment dialog on screen, if one is open. */
const openOrderOf = (page) => page('return document.querySelector(args[0])?.dataset.orderId ?? null;', [DIALOG]);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Clicks a button of the payment page inside the frame, as the payer does. */
async function clickInFrame(shell, selector) {
  await shell.session.inFrame(FRAME, async () => {
    await waitFor(async () => (await shell.session.execute('return document.querySelector(arguments[0]) !== null;', [selector])), `${selector} on the payment page`);
    await shell.session.click(selector);
  });
}

describe('purchases', () => {
  const program = programPerTest();

  it('buys a robot paying part with points in the payment frame; a failed payment and a misbehaving page change nothing', async () => {
    const { shell, page, q } = await program.start();
    const click = (selector) => clickWhenUncovered(shell, selector);
    const typeInto = (selector, value) => shell.session.sendKeys(selector, `\uE009a\uE009${value}`);
    const value = (selector) => page('return document.querySelector(args[0])?.value ?? null;', [selector]);
    const inFrame = (work) => shell.session.inFrame(FRAME, work);
    await openTeamHome(shell);
    await openAdminTab(shell, 'robot', '分身設定');
    await click('[data-testid="robot-choose"]');
    await waitFor(async () => (await page('return document.querySelectorAll(\'[data-testid="robot-card"]\').length;')) === 3, 'the three robots');

    // Choosing a package before naming the robot is refused with the field marked.
    await click('[data-testid="robot-buy"]');
    await waitFor(async () => (await page('return document.querySelectorAll(\'[data-testid="robot-package"]\').length;')) === 3, 'the packages, the trial included');
    assert.equal(await q.text('[data-testid="robot-purchase-balance"]'), '1000');
    await click('[data-testid="robot-package"][data-package-id="pkg-ai-month"]');
    await waitFor(async () => (await toasts(page)).some((t) => t.includes('請先輸入機器人名稱再建立訂單')), 'the missing name refused');
    assert.equal(await page('return document.querySelector(\'[data-testid="robot-purchase-name"]\').getAttribute("aria-invalid");'), 'true');
    await shell.session.sendKeys('[data-testid="robot-purchase-name"]', '採購分身');
    await click('[data-testid="robot-package"][data-package-id="pkg-ai-month"]');
    assert.equal(await q.text('[data-testid="robot-package"][aria-pressed="true"] [data-testid="robot-package-price"]'), '¥50');
    await click('[data-testid="robot-purchase-next"]');

    // Points: digits only; a count that is not a multiple of 4 is refused before any order; more than the
    // price allows is capped; then 40 points pay ¥10 of ¥50.
    await shell.session.sendKeys('[data-testid="robot-pay-points"]', '12a3');
    assert.equal(await value('[data-testid="robot-pay-points"]'), '123');
    await click('[data-testid="robot-pay-confirm"]');
    await waitFor(async () => (await toasts(page)).some((t) => t.includes('Quvex 點數需為 4 的倍數')), 'a count not a multiple of 4 refused');
    await click('[data-testid="robot-pay-all"]');
    assert.equal(await value('[data-testid="robot-pay-points"]'), '200');
    assert.equal(await q.text('[data-testid="robot-pay-payable"]'), '¥0.00');
    await typeInto('[data-testid="robot-pay-points"]', '4000');
    assert.equal(await q.text('[data-testid="robot-pay-capped"]'), '超過可用點數，按 200 點計算');
    await typeInto('[data-testid="robot-pay-points"]', '40');
    assert.equal(await q.text('[data-testid="robot-pay-covered"]'), '-¥10.00');
    assert.equal(await q.text('[data-testid="robot-pay-payable"]'), '¥40.00');
    assert.deepEqual(await orders(), {}, 'no order was asked for yet');

    await click('[data-testid="robot-pay-confirm"]');
    await waitFor(() => q.has(FRAME), 'the payment frame');
    const orderId = await openOrderOf(page);
    const order = (await orders())[orderId];
    assert.deepEqual([order.status, order.deductQuvexPoints, order.payableCash], ['Unpaid', 40, 40]);
    const frame = await page('const f = document.querySelector(args[0]); return { src: f.src, sandbox: f.getAttribute("sandbox") };', [FRAME]);
    assert.equal(frame.src, `${BACKEND}/pay/checkout?orderId=${orderId}`);
    assert.deepEqual(frame.sandbox.split(' ').sort(), ['allow-forms', 'allow-same-origin', 'allow-scripts']);

    // A result posted from the workspace's own origin is not the payment service's: the dialog stays.
    await page('window.postMessage({ source: "kova-bff", type: "payment.finished", payload: { orderType: "robot", orderId: args[0], status: "success" } }, "*"); return true;', [orderId]);
    await sleep(500);
    assert.equal(await openOrderOf(page), orderId, 'a forged result is ignored');
    assert.equal((await orders())[orderId].status, 'Unpaid');

    // The payer pays on the payment page: the frame closes, the robot is listed, the points are taken.
    await clickInFrame(shell, 'button[value="pay"]');
    await waitFor(async () => !(await q.has(DIALOG)), 'the payment dialog closed by the result');
    await waitFor(async () => (await toasts(page)).some((t) => t.includes('支付成功')), 'the payment reported');
    const robotId = (await orders())[orderId].bizId;
    const card = `[data-testid="robot-card"][data-robot-id="${robotId}"]`;
    await waitFor(async () => (await q.text(`${card} [data-testid="robot-card-name"]`)) === '採購分身', 'the bought robot listed');
    assert.equal(await q.text(`${card} [data-testid="robot-card-badge"]`), '空閒・可掛接');
    assert.equal((await orders())[orderId].status, 'Paid');
    assert.equal((await teamPart('admin')).points.quvex, 960);

    // Renewing it with a payment that fails: shown as failed, nothing taken, the order listed as failed.
    await click(`${card} [data-testid="robot-card-renew"]`);
    await waitFor(async () => (await value('[data-testid="robot-purchase-name"]')) === '採購分身', 'the renewal keeps the name');
    await click('[data-testid="robot-package"][data-package-id="pkg-ai-year"]');
    await click('[data-testid="robot-purchase-next"]');
    await click('[data-testid="robot-pay-confirm"]');
    await waitFor(() => q.has(FRAME), 'the renewal\'s payment frame');
    const renewal = await openOrderOf(page);
    await clickInFrame(shell, 'button[value="fail"]');
    await waitFor(async () => !(await q.has(DIALOG)), 'the payment dialog closed by the failure');
    await waitFor(async () => (await toasts(page)).some((t) => t.includes('支付失敗')), 'the failure reported');
    assert.equal((await orders())[renewal].status, 'Failed');
    assert.equal((await teamPart('admin')).points.quvex, 960);
    await click(`${card} [data-testid="robot-card-history"]`);
    await waitFor(async () => (await page('return document.querySelectorAll(\'[data-testid="robot-order"]\').length;')) === 2, 'both orders listed');
    assert.equal(await q.text(`[data-testid="robot-order"][data-order-id="${renewal}"] [data-testid="robot-order-status"]`), '支付失敗');
    assert.equal(await q.text(`[data-testid="robot-order"][data-order-id="${orderId}"] [data-testid="robot-order-status"]`), '已支付');
    assert.equal(await q.text(`[data-testid="robot-order"][data-order-id="${orderId}"] [data-testid="robot-order-tarneloPoints"]`), 'Tarnelo點 40');
    await click('[data-testid="robot-orders-back"]');

    // A payment page that tries to navigate the workspace's window and posts another order's result.
    await waitFor(() => q.has(`${card} [data-testid="robot-card-renew"]`), 'the robots again');
    await click(`${card} [data-testid="robot-card-renew"]`);
    await waitFor(() => q.has('[data-testid="robot-package"][data-package-id="pkg-ai-month"]'), 'the packages');
    await click('[data-testid="robot-package"][data-package-id="pkg-ai-month"]');
    await click('[data-testid="robot-purchase-next"]');
    await click('[data-testid="robot-pay-confirm"]');
    await waitFor(() => q.has(FRAME), 'the third payment frame');
    const third = await openOrderOf(page);
    const before = await page('return location.href;');
    await control('payment', { orderId: third, action: 'hijack' });
    const note = await waitFor(() => inFrame(() => shell.session.execute('return document.getElementById("note").textContent;')), 'the page\'s attempt refused');
    assert.match(note, /SecurityError/, 'the sandbox refused the top navigation');
    await sleep(500);
    assert.equal(await page('return location.href;'), before, 'the workspace was not navigated');
    assert.equal(await openOrderOf(page), third, 'another order\'s result is ignored');
    assert.equal((await orders())[third].status, 'Unpaid');
    await click('[data-testid="payment-dialog-close"]');
    await waitFor(async () => !(await q.has(DIALOG)), 'the dialog closed by hand');
  });

  it('buys a retention add-on paying part with points in the payment frame, then deletes an unpaid one', async () => {
    const { shell, page, q } = await program.start();
    const click = (selector) => clickWhenUncovered(shell, selector);
    const typeInto = (selector, value) => shell.session.sendKeys(selector, `\uE009a\uE009${value}`);
    const message = '[data-testid="quota-retention-card"][data-code="MESSAGE_RETENTION"]';
    const addon = async () => (await teamPart('admin')).points?.retention?.MESSAGE_RETENTION ?? {};
    // The dialog scrolls: the person scrolls down to the terms and the buttons below the plans.
    const clickBelow = async (selector) => {
      await page('document.querySelector(args[0]).scrollIntoView({ block: "center" }); return true;', [selector]);
      await click(selector);
    };
    await openTeamHome(shell);
    await openAdminTab(shell, 'quota', '我的配額');
    await click(`${message} [data-testid="quota-retention-buy"]`);
    await waitFor(() => q.has('[data-testid="quota-purchase-dialog"][data-tab="buy"]'), 'the purchase dialog');
    assert.equal(await q.text('[data-testid="quota-addon-state"]'), '未購買');
    assert.equal(await page('return document.querySelector(\'[data-testid="quota-purchase-continue"]\').disabled;'), true, 'nothing chosen yet');
    await click('[data-testid="quota-plan"][data-plan-id="rule-msg-1y"]');
    assert.equal(await q.text('[data-testid="quota-addon-state"]'), '已選擇方案');
    assert.equal(await page('return document.querySelector(\'[data-testid="quota-purchase-continue"]\').disabled;'), true, 'the terms not agreed yet');
    await clickBelow('[data-testid="quota-terms-agree"]');
    await clickBelow('[data-testid="quota-purchase-continue"]');
    await waitFor(() => q.has('[data-testid="quota-pay-confirm"]'), 'the payment confirmation');
    await shell.session.sendKeys('[data-testid="quota-pay-points"]', '6');
    await click('[data-testid="quota-pay-confirm-button"]');
    await waitFor(async () => (await q.text('[data-testid="quota-purchase-error"]')) === 'Quvex 點數需為 4 的倍數', 'points not a multiple of 4 refused');
    assert.deepEqual(await orders(), {}, 'no order asked for');
    await typeInto('[data-testid="quota-pay-points"]', '8');
    assert.equal(await q.text('[data-testid="quota-pay-payable"]'), '98 元');
    await click('[data-testid="quota-pay-confirm-button"]');
    await waitFor(() => q.has(FRAME), 'the payment frame');
    const orderId = await openOrderOf(page);
    assert.deepEqual([(await orders())[orderId].deductQuvexPoints, (await orders())[orderId].resultURL], [8, `${await page('return location.origin;')}/quota-payment/result?tenantId=${TEAM}&orderId=${orderId}`]);
    await clickInFrame(shell, 'button[value="pay"]');
    await waitFor(async () => !(await q.has(DIALOG)), 'the payment dialog closed by the result');
    await waitFor(async () => (await addon()).active?.retentionDays === 365, 'the add-on active on the backend');
    assert.equal((await teamPart('admin')).points.quvex, 992);
    await waitFor(async () => (await q.text('[data-testid="quota-detail-count"]')) === '2 項', 'the detail read again');

    // A second order left unpaid (its frame closed by hand) shows as waiting and can be deleted.
    await click(`${message} [data-testid="quota-retention-buy"]`);
    assert.equal(await q.text('[data-testid="quota-addon-state"]'), '已生效方案');
    await click('[data-testid="quota-plan"][data-plan-id="rule-msg-2y"]');
    await clickBelow('[data-testid="quota-terms-agree"]');
    await clickBelow('[data-testid="quota-purchase-continue"]');
    await click('[data-testid="quota-pay-confirm-button"]');
    await waitFor(() => q.has(FRAME), 'the second payment frame');
    const unpaid = await openOrderOf(page);
    await click('[data-testid="payment-dialog-close"]');
    await waitFor(() => q.has(`${message} [data-testid="quota-retention-unpaid"]`), 'the unpaid chip');
    await click(`${message} [data-testid="quota-retention-unpaid"]`);
    await waitFor(async () => (await page('return document.querySelector(\'[data-testid="quota-unpaid-order"]\')?.dataset.orderId;')) === unpaid, 'the unpaid order');
    assert.equal(await q.text('[data-testid="quota-unpaid-amount"]'), '180 元');
    await click('[data-testid="quota-unpaid-delete"]');
    await waitFor(() => q.has('[data-testid="quota-purchase-dialog"][data-tab="buy"]'), 'back on the purchase tab');
    assert.equal((await orders())[unpaid].status, 'Canceled');
    await waitFor(async () => !(await q.has(`${message} [data-testid="quota-retention-unpaid"]`)), 'the chip gone');
  });
});
