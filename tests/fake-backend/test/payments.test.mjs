// Purchases as the backend plays them: a robot order waits for its payment on the payment page, a paid one
// takes its points and brings the robot to life, a failed one takes nothing; orders the service would refuse
// (points it does not have, a cash sum that does not match) change nothing; a retention add-on order is paid
// the same way.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendPerFile, DEMO_TENANT } from './support.mjs';

const ctx = backendPerFile({ signedIn: true });

const ORDER = '{ success msg code data { orderId status payUrl needPay paid robotId } }';
const DOCS = {
  PricingPackageItemListByCode: 'query PricingPackageItemListByCode($request: PricingPackageItemListByCodeRequest!) { pricingPackageItemListByCode(request: $request) { success data { id pricingConfigId pricingItemId priceCny discountPriceCny durationMonths trialEnabled } } }',
  CurrentKovaPoint: 'query CurrentKovaPoint { currentKovaPoint { success data { currentKovaPoint quvexPoint teravoTenantId } } }',
  CreateRobotOrder: `mutation CreateRobotOrder($request: RobotOrderCreateRequest!) { createRobotOrder(request: $request) ${ORDER} }`,
  PayRobotOrder: `mutation PayRobotOrder($request: RobotOrderPayRequest!) { payRobotOrder(request: $request) ${ORDER} }`,
  TenantOrderList: 'query TenantOrderList($request: TenantOrderListRequest!) { tenantOrderList(request: $request) { success data { totalCount items } } }',
  MyRobotList: 'query MyRobotList($request: MyRobotListRequest!) { myRobotList(request: $request) { success data { trialUsed items { id name status expireTime order { needPay latest { orderId status } } } } } }',
  CreateQuotaOrder: 'mutation CreateQuotaOrder($request: QuotaOrderCreateRequest!) { createQuotaOrder(request: $request) { success msg data { orderId payUrl needPay status } } }',
  PayQuotaOrder: 'mutation PayQuotaOrder($request: QuotaOrderPayRequest!) { payQuotaOrder(request: $request) { success msg data { orderId payUrl } } }',
  TenantRetentionAddonCurrent: 'query TenantRetentionAddonCurrent($request: TenantRetentionAddonCurrentRequest!) { tenantRetentionAddonCurrent(request: $request) { success data { active { retentionDays } unpaidOrder { orderId payUrl } } } }',
};
const PAYER = `teravo-${DEMO_TENANT}`;

async function op(name, request) {
  const { status, body } = await ctx.api.post('/graphql', { query: DOCS[name], operationName: name, variables: request === undefined ? {} : { request } }, { satoken: 'tok-demo', 'x-tenant-id': DEMO_TENANT });
  assert.equal(status, 200, JSON.stringify(body));
  return Object.values(body.data)[0];
}
const points = async () => (await op('CurrentKovaPoint')).data.quvexPoint;
const robotOf = async (id) => (await op('MyRobotList', { pricingCode: 'AI_LIMIT' })).data.items.find((r) => r.id === id);
const orderOf = async (robotId) => (await op('TenantOrderList', { pageIndex: 0, bizId: robotId })).data.items;
const monthOrder = (extra = {}) => op('CreateRobotOrder', { teravoTenantId: PAYER, pricingConfigId: 'cfg-ai-month', pricingItemId: 'item-ai-month', pricingCode: 'AI_LIMIT', identityType: 'VirtualPersona', name: '新分身', deductQuvexPoints: 40, payableCash: 40, ...extra });

test('a robot order waits for its payment; paying it on the page takes the points and the robot is usable', async () => {
  assert.equal(await points(), 1000);
  const created = await monthOrder();
  assert.equal(created.success, true, JSON.stringify(created));
  const { orderId, payUrl, robotId } = created.data;
  assert.equal(payUrl, `${ctx.backend.url}/pay/checkout?orderId=${orderId}`);
  assert.deepEqual({ status: (await robotOf(robotId)).status, needPay: (await robotOf(robotId)).order.needPay }, { status: 'Unpaid', needPay: true });

  const page = await (await fetch(payUrl)).text();
  assert.match(page, /應付現金：¥<b id="cash">40\.00<\/b>/);
  assert.match(page, /點數抵扣：40 點/);
  assert.equal(await points(), 1000, 'nothing is taken before the payment');

  const paid = await fetch(`${ctx.backend.url}/pay/checkout`, { method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: `orderId=${orderId}&action=pay` });
  assert.equal(paid.status, 200);
  assert.deepEqual(await (await fetch(`${ctx.backend.url}/pay/checkout/state?orderId=${orderId}`)).json(), { orderType: 'robot', outcome: 'paid', hijack: false });
  assert.equal(await points(), 960);
  const robot = await robotOf(robotId);
  assert.equal(robot.status, 'Active');
  assert.ok(robot.expireTime > Date.now() + 29 * 86_400_000);
  assert.deepEqual((await orderOf(robotId)).map((o) => [o.orderId, o.status, o.deductQuvexPoints, o.payableCash]), [[orderId, 'Paid', 40, 40]]);
});

test('a failed payment takes nothing and the order can be paid again; a renewal extends the robot', async () => {
  const { orderId, robotId } = (await monthOrder()).data;
  const failed = await ctx.api.control('payment', { orderId, action: 'fail' });
  assert.equal(failed.body.status, 'Failed');
  assert.equal(await points(), 1000);
  assert.equal((await robotOf(robotId)).order.latest.status, 'Failed');
  assert.equal((await ctx.api.control('payment', { orderId, action: 'pay' })).status, 409, 'a failed order is not paid behind its payer');

  const again = await op('PayRobotOrder', { orderId, teravoTenantId: PAYER });
  assert.equal(again.data.status, 'Unpaid');
  assert.equal((await ctx.api.control('payment', { orderId, action: 'pay' })).body.status, 'Paid');
  const before = (await robotOf(robotId)).expireTime;

  const renewal = await op('CreateRobotOrder', { teravoTenantId: PAYER, pricingConfigId: 'cfg-ai-year', pricingItemId: 'item-ai-year', name: '新分身', bizId: robotId, deductQuvexPoints: 0, payableCash: 500 });
  assert.equal(renewal.data.robotId, robotId);
  await ctx.api.control('payment', { orderId: renewal.data.orderId, action: 'pay' });
  assert.equal((await robotOf(robotId)).expireTime, before + 360 * 86_400_000);
  assert.deepEqual((await orderOf(robotId)).map((o) => o.status), ['Paid', 'Paid']);
});

test('orders the service refuses change nothing', async () => {
  const cases = [
    [{ deductQuvexPoints: 1004, payableCash: 0 }, 'POINTS_INSUFFICIENT'],
    [{ deductQuvexPoints: 6, payableCash: 48.5 }, 'INVALID_POINTS'],
    [{ deductQuvexPoints: 204, payableCash: 0 }, 'POINTS_OVER_PRICE'],
    [{ deductQuvexPoints: 40, payableCash: 50 }, 'PAYABLE_MISMATCH'],
    [{ name: '  ' }, 'NAME_REQUIRED'],
    [{ teravoTenantId: 'teravo-other' }, 'PAYER_NOT_FOUND'],
    [{ pricingConfigId: 'cfg-none' }, 'PACKAGE_NOT_FOUND'],
  ];
  const robotsBefore = (await op('MyRobotList', { pricingCode: 'AI_LIMIT' })).data.items.length;
  for (const [extra, code] of cases) assert.equal((await monthOrder(extra)).code, code, JSON.stringify(extra));
  assert.equal((await op('MyRobotList', { pricingCode: 'AI_LIMIT' })).data.items.length, robotsBefore);
  assert.equal((await op('TenantOrderList', { pageIndex: 0 })).data.totalCount, 0);
});

test('a trial is paid at once and only once', async () => {
  const trial = { pricingConfigId: 'cfg-ai-trial', pricingItemId: 'item-ai-trial', deductQuvexPoints: 0, payableCash: 0 };
  const first = await monthOrder(trial);
  assert.deepEqual([first.data.status, first.data.needPay, first.data.payUrl], ['Paid', false, null]);
  assert.equal((await op('MyRobotList', { pricingCode: 'AI_LIMIT' })).data.trialUsed, true);
  assert.equal((await monthOrder(trial)).code, 'TRIAL_USED');
});

test('a retention add-on order gets its address from the pay call and becomes the active add-on once paid', async () => {
  const created = await op('CreateQuotaOrder', { teravoTenantId: PAYER, bizId: `Retention_${DEMO_TENANT}_MESSAGE_RETENTION`, pricingConfigId: 'rule-msg-1y', pricingCode: 'MESSAGE_RETENTION', pricingItemId: 'item-message-retention', durationDays: 365, priceCny: 100, deductQuvexPoints: 8, payableCash: 98 });
  assert.deepEqual([created.success, created.data.needPay, created.data.payUrl], [true, true, null]);
  const { orderId } = created.data;
  assert.equal((await op('CreateQuotaOrder', { teravoTenantId: PAYER, pricingConfigId: 'rule-msg-2y', deductQuvexPoints: 0 })).msg, '已有未支付延長包訂單');
  const pay = await op('PayQuotaOrder', { orderId, teravoTenantId: PAYER, tenantId: DEMO_TENANT, resultURL: 'kova://localhost/quota-payment/result', cancelURL: 'kova://localhost/quota-payment/cancel' });
  assert.equal(pay.data.payUrl, `${ctx.backend.url}/pay/checkout?orderId=${orderId}`);
  const addon = async () => (await op('TenantRetentionAddonCurrent', { tenantId: DEMO_TENANT, quotaCode: 'MESSAGE_RETENTION' })).data;
  assert.equal((await addon()).unpaidOrder.orderId, orderId);
  await ctx.api.control('payment', { orderId, action: 'pay' });
  assert.deepEqual(await addon(), { active: { retentionDays: 365 }, unpaidOrder: null });
  assert.equal(await points(), 992);
});
