// Purchases of a team as the service and its payment provider play them: the robot packages, robot and
// retention add-on orders, the order list, and the payment page the desktop shows in a frame. An order waits
// for its payment (on the page's buttons, or `POST /__control/payment`); a paid order takes its points off the
// team's partner points and brings its robot (or add-on) to life, a failed one leaves everything as it was.
// The page tells the desktop the outcome with a window message, as the service's real page does.
import { failed, newId, ok } from './store.mjs';
import { refuse, withViewer } from './viewer.mjs';
import { backendUrlOf } from './push.mjs';
import { chargeRuleOf, pointsOf } from './quota.mjs';

const DAY_MS = 86_400_000;
const RESERVE_SECONDS = 900;
const POINTS_PER_YUAN = 4;
const ROBOT_PRICING_CODE = 'AI_LIMIT';

export const ROBOT_PACKAGES = [
  { id: 'pkg-ai-trial', pricingConfigId: 'cfg-ai-trial', pricingItemId: 'item-ai-trial', pricingCode: ROBOT_PRICING_CODE, code: 'AI_TRIAL', name: '7天試用', description: '新用戶免費體驗', durationMonths: null, trialEnabled: true, trialDays: 7, priceCny: 0, discountPriceCny: null, status: 'Enable' },
  { id: 'pkg-ai-month', pricingConfigId: 'cfg-ai-month', pricingItemId: 'item-ai-month', pricingCode: ROBOT_PRICING_CODE, code: 'AI_MONTH', name: '月包', description: '', durationMonths: 1, trialEnabled: false, trialDays: null, priceCny: 50, discountPriceCny: null, status: 'Enable' },
  { id: 'pkg-ai-year', pricingConfigId: 'cfg-ai-year', pricingItemId: 'item-ai-year', pricingCode: ROBOT_PRICING_CODE, code: 'AI_YEAR', name: '年包', description: '', durationMonths: 12, trialEnabled: false, trialDays: null, priceCny: 600, discountPriceCny: 500, status: 'Enable' },
];

const ordersOf = (tenant) => (tenant.admin.orders ??= {});
const retentionOf = (tenant, quotaCode) => ((pointsOf(tenant).retention ??= {})[quotaCode] ??= {});
const allOrders = (ws) => Object.values(ws.tenants).flatMap((tenant) => Object.values(tenant.admin?.orders ?? {}).map((order) => ({ tenant, order })));
const priceOf = (pkg) => Math.max(0, Number(pkg.discountPriceCny ?? pkg.priceCny) || 0);

/** The points to take and the cash left, refused the way the service refuses them. */
function deduction(tenant, price, request) {
  const points = Number(request.deductQuvexPoints ?? 0);
  if (!Number.isInteger(points) || points < 0 || points % POINTS_PER_YUAN !== 0) refuse('Quvex 點數需為 4 的倍數', 'INVALID_POINTS');
  if (points > pointsOf(tenant).quvex) refuse('點數不足', 'POINTS_INSUFFICIENT');
  if (points > Math.floor(price * POINTS_PER_YUAN)) refuse('抵扣點數超過套餐價格', 'POINTS_OVER_PRICE');
  const cash = Math.max(0, price - points / POINTS_PER_YUAN);
  if (request.payableCash !== undefined && request.payableCash !== null && Math.abs(Number(request.payableCash) - cash) > 0.005) refuse('應付金額與價格不符', 'PAYABLE_MISMATCH');
  return { points, cash };
}

function payer(viewer, request) {
  if (request.teravoTenantId !== `teravo-${viewer.tenantId}`) refuse('支付租戶不存在', 'PAYER_NOT_FOUND');
}

function newOrder(viewer, fields) {
  const orderId = newId(viewer.ws, 'order');
  const now = Date.now();
  const order = {
    orderId, tenantId: viewer.tenantId, status: 'Unpaid', createTime: now, paidTime: null, deductKovaPoints: 0,
    payUrl: `${backendUrlOf(viewer.state)}/pay/checkout?orderId=${encodeURIComponent(orderId)}`,
    payStartTime: now, reserveTimeoutSeconds: RESERVE_SECONDS, payExpireTime: now + RESERVE_SECONDS * 1000, outcome: null, ...fields,
  };
  ordersOf(viewer.tenant)[orderId] = order;
  return order;
}

const needsPay = (order) => order.status === 'Unpaid' || order.status === 'Failed';
const answerOf = (order) => ({
  orderId: order.orderId, status: order.status, payUrl: needsPay(order) ? order.payUrl : null, needPay: needsPay(order), paid: order.status === 'Paid',
  robotId: order.orderType === 'robot' ? order.bizId : null, reserveTimeoutSeconds: order.reserveTimeoutSeconds, payStartTime: order.payStartTime, payExpireTime: order.payExpireTime, message: null,
});
const listed = ({ orderId, status, durationDays, createTime, paidTime, priceCny, payableCash, deductKovaPoints, deductQuvexPoints, bizId, pricingCode }) =>
  ({ orderId, status, durationDays, createTime, paidTime, priceCny, payableCash, deductKovaPoints, deductQuvexPoints, bizId, pricingCode });

/** The robot's own view of its newest order, as the robot list shows it. */
function robotOrder(order) {
  const paid = order.status === 'Paid';
  return {
    needPay: !paid, paymentStatus: order.status,
    latest: { orderId: order.orderId, status: order.status, payUrl: paid ? null : order.payUrl, payStartTime: order.payStartTime, reserveTimeoutSeconds: order.reserveTimeoutSeconds, payExpireTime: order.payExpireTime },
  };
}

function unpaidAddon(order) {
  return {
    orderId: order.orderId, bizId: order.bizId, pricingCode: order.pricingCode, pricingItemId: order.pricingItemId, durationDays: order.durationDays, priceCny: order.priceCny,
    payableCash: order.payableCash, status: order.status, orderStatus: order.status, paymentStatus: order.status, payUrl: order.payUrl,
    payStartTime: order.payStartTime, payExpireTime: order.payExpireTime, reserveTimeoutSeconds: order.reserveTimeoutSeconds,
  };
}

function payable(order) {
  if (!order) refuse('訂單不存在', 'ORDER_NOT_FOUND');
  if (!needsPay(order)) refuse('訂單已無法支付', 'ORDER_NOT_PAYABLE');
  if (order.payExpireTime <= Date.now()) refuse('訂單已超時', 'ORDER_EXPIRED');
  return order;
}

export const paymentHandlers = {
  PricingPackageItemListByCode: withViewer((viewer, request) => ok(ROBOT_PACKAGES.filter((pkg) => !request.pricingCode || pkg.pricingCode === request.pricingCode))),
  CreateRobotOrder: withViewer((viewer, request) => {
    payer(viewer, request);
    const pkg = ROBOT_PACKAGES.find((p) => p.pricingConfigId === request.pricingConfigId && (!request.pricingItemId || p.pricingItemId === request.pricingItemId));
    if (!pkg) refuse('套餐不存在', 'PACKAGE_NOT_FOUND');
    const name = typeof request.name === 'string' ? request.name.trim() : '';
    if (!name) refuse('機器人名稱不能為空', 'NAME_REQUIRED');
    if (pkg.trialEnabled && viewer.tenant.admin.trialUsed) refuse('試用已使用', 'TRIAL_USED');
    const renewed = request.bizId ? viewer.tenant.robots[request.bizId] : null;
    if (request.bizId && (!renewed || renewed.status === 'Delete')) refuse('機器人不存在', 'ROBOT_NOT_FOUND');
    const price = priceOf(pkg);
    const { points, cash } = deduction(viewer.tenant, price, request);
    const durationDays = pkg.trialEnabled ? pkg.trialDays : pkg.durationMonths * 30;
    let robot = renewed;
    if (!robot) {
      const id = newId(viewer.ws, 'robot');
      robot = { id, robotId: `${id}-core`, robotServiceId: `${id}-svc`, name, trial: pkg.trialEnabled, status: 'Unpaid', identityType: request.identityType ?? 'VirtualPersona', expireTime: null, order: null, bindingServiceNumber: null };
      viewer.tenant.robots[id] = robot;
    } else if (name !== robot.name) robot.name = name;
    if (pkg.trialEnabled) viewer.tenant.admin.trialUsed = true;
    const order = newOrder(viewer, { orderType: 'robot', bizId: robot.id, renewal: !!renewed, pricingCode: pkg.pricingCode, pricingConfigId: pkg.pricingConfigId, pricingItemId: pkg.pricingItemId, durationDays, priceCny: price, payableCash: cash, deductQuvexPoints: points });
    if (!renewed) robot.order = robotOrder(order);
    robot.updateTime = Date.now();
    if (price === 0) settle(viewer.tenant, order, 'paid');
    return ok(answerOf(order));
  }),
  PayRobotOrder: withViewer((viewer, request) => {
    payer(viewer, request);
    const order = payable(ordersOf(viewer.tenant)[request.orderId]);
    reopen(viewer.tenant, order);
    return ok(answerOf(order));
  }),
  RobotOrderStatus: withViewer((viewer, request) => {
    const order = ordersOf(viewer.tenant)[request.orderId];
    return order ? ok(answerOf(order)) : failed('訂單不存在', 'ORDER_NOT_FOUND');
  }),
  TenantOrderList: withViewer((viewer, request) => {
    const items = Object.values(ordersOf(viewer.tenant)).filter((o) => !request.bizId || o.bizId === request.bizId).sort((a, b) => b.createTime - a.createTime);
    const pageSize = Number(request.pageSize) || 20;
    const pageIndex = Math.max(0, Number(request.pageIndex) || 0);
    const page = items.slice(pageIndex * pageSize, (pageIndex + 1) * pageSize).map(listed);
    return ok({ items: page, totalCount: items.length, count: page.length, hasNextPage: (pageIndex + 1) * pageSize < items.length, pageIndex, pageNo: pageIndex + 1, pageSize });
  }),
  CreateQuotaOrder: withViewer((viewer, request) => {
    payer(viewer, request);
    const found = chargeRuleOf(request.pricingConfigId);
    if (!found) refuse('方案不存在', 'PACKAGE_NOT_FOUND');
    const addon = retentionOf(viewer.tenant, found.item.quotaCode);
    if (addon.unpaidOrder) refuse('已有未支付延長包訂單', 'UNPAID_ORDER_EXISTS');
    const price = Math.max(0, Number(found.rule.unitPrice) || 0);
    const { points, cash } = deduction(viewer.tenant, price, request);
    const durationDays = Number(/可保存(\d+)天/.exec(found.rule.description ?? '')?.[1]) || found.item.limitValue;
    const order = newOrder(viewer, { orderType: 'quota', bizId: `Retention_${viewer.tenantId}_${found.item.quotaCode}`, quotaCode: found.item.quotaCode, pricingCode: found.item.quotaCode, pricingConfigId: found.rule.id, pricingItemId: found.item.itemId, durationDays, priceCny: price, originalPriceCny: price, payableCash: cash, deductQuvexPoints: points });
    addon.unpaidOrder = unpaidAddon(order);
    // The service hands out the address only once the return addresses are known (PayQuotaOrder).
    return ok({ ...answerOf(order), payUrl: null });
  }),
  PayQuotaOrder: withViewer((viewer, request) => {
    payer(viewer, request);
    const order = payable(ordersOf(viewer.tenant)[request.orderId]);
    if (order.orderType !== 'quota') refuse('訂單不存在', 'ORDER_NOT_FOUND');
    Object.assign(order, { resultURL: request.resultURL ?? null, cancelURL: request.cancelURL ?? null });
    reopen(viewer.tenant, order);
    return ok(answerOf(order));
  }),
  CancelTenantRetentionAddonOrder: withViewer((viewer, request) => {
    const order = ordersOf(viewer.tenant)[request.orderId];
    if (!order || order.orderType !== 'quota' || !needsPay(order)) refuse('訂單不存在', 'ORDER_NOT_FOUND');
    order.status = 'Canceled';
    retentionOf(viewer.tenant, order.quotaCode).unpaidOrder = null;
    return ok(true);
  }),
};

/** A failed order asked to be paid again waits for its payment once more. */
function reopen(tenant, order) {
  if (order.status !== 'Failed') return;
  Object.assign(order, { status: 'Unpaid', outcome: null });
  mirror(tenant, order);
}

/** Shows the order's state where the team reads it: on its robot, or as the add-on's unpaid order. */
function mirror(tenant, order) {
  if (order.orderType === 'robot' && !order.renewal) {
    const robot = tenant.robots[order.bizId];
    if (robot) Object.assign(robot, { order: robotOrder(order), updateTime: Date.now() });
  }
  if (order.orderType === 'quota' && retentionOf(tenant, order.quotaCode).unpaidOrder?.orderId === order.orderId) retentionOf(tenant, order.quotaCode).unpaidOrder = unpaidAddon(order);
}

/** Pays or fails an order: a payment takes the points (failing when they are no longer there) and delivers. */
function settle(tenant, order, outcome) {
  const points = pointsOf(tenant);
  const now = Date.now();
  if (outcome === 'paid' && order.deductQuvexPoints > points.quvex) outcome = 'failed';
  if (outcome !== 'paid') {
    Object.assign(order, { status: 'Failed', outcome: 'failed' });
    mirror(tenant, order);
    return;
  }
  points.quvex -= order.deductQuvexPoints;
  Object.assign(order, { status: 'Paid', paidTime: now, outcome: 'paid' });
  points.audits.push({ id: `audit-${order.orderId}`, auditScene: 'OrderPaid', category: 'points', sourceType: 'Teravo', quotaCode: order.quotaCode ?? null, title: '', subtitle: '', remark: order.orderType === 'robot' ? '機器人套餐' : '保存延長包', status: 'success', pointChangeAmount: -order.deductQuvexPoints, occurredAt: now, createTime: now });
  if (order.orderType === 'robot') {
    const robot = tenant.robots[order.bizId];
    if (robot) {
      const from = Math.max(now, Number(robot.expireTime) || 0);
      Object.assign(robot, { status: 'Active', expireTime: from + order.durationDays * DAY_MS, updateTime: now });
    }
  } else {
    const addon = retentionOf(tenant, order.quotaCode);
    Object.assign(addon, { unpaidOrder: null, active: { id: `addon-${order.orderId}`, retentionDays: order.durationDays, status: 'Active', orderId: order.orderId, pricingCode: order.pricingCode, pricingItemId: order.pricingItemId, priceCny: order.priceCny, paidTime: now, activateTime: now } });
  }
  mirror(tenant, order);
}

const OUTCOMES = { pay: 'paid', fail: 'failed' };

/**
 * Decides an order (`orderId`, else the newest waiting one) as its payer would: `action` "pay" or "fail"; or
 * "hijack", which makes its payment page try to take over the desktop's window and post a forged result.
 */
export function decidePayment(ws, { orderId, action } = {}) {
  const waiting = allOrders(ws).filter(({ order }) => order.status === 'Unpaid').sort((a, b) => a.order.createTime - b.order.createTime);
  const found = orderId ? allOrders(ws).find(({ order }) => order.orderId === orderId) : waiting.at(-1);
  if (!found) return { error: orderId ? `no order ${orderId}` : 'no order waiting for payment', status: 404 };
  const { tenant, order } = found;
  if (action === 'hijack') {
    order.hijack = true;
    return { order: listed(order) };
  }
  if (!OUTCOMES[action]) return { error: 'action must be pay, fail or hijack', status: 400 };
  if (order.status !== 'Unpaid') return { error: `order ${order.orderId} is ${order.status}`, status: 409 };
  settle(tenant, order, OUTCOMES[action]);
  return { order: listed(order) };
}

const escape = (text) => String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
const html = (body) => ({ raw: `<!doctype html><meta charset="utf-8"><title>Teravo 支付</title><style>body{font:14px sans-serif;margin:16px}button{margin-right:8px;padding:6px 14px}</style>${body}`, contentType: 'text/html; charset=utf-8' });

// Polls the order; once it is settled, tells the window that shows the page (the page cannot know its origin).
const PAGE_SCRIPT = `
const orderId = document.body.dataset.orderId;
const tell = (payload) => parent.postMessage({ source: 'kova-bff', type: 'payment.finished', payload }, '*');
async function poll() {
  const state = await (await fetch('/pay/checkout/state?orderId=' + encodeURIComponent(orderId))).json();
  if (state.hijack) {
    tell({ orderType: state.orderType, orderId: 'forged-' + orderId, status: 'success' });
    try { top.location.href = location.origin + '/pay/escaped'; } catch (error) { document.getElementById('note').textContent = String(error); }
    return;
  }
  if (state.outcome) {
    document.getElementById('note').textContent = state.outcome === 'paid' ? '付款成功' : '付款失敗';
    tell({ orderType: state.orderType, orderId, status: state.outcome === 'paid' ? 'success' : 'failed' });
    return;
  }
  setTimeout(poll, 300);
}
poll();`;

/** The payment page (GET), its two buttons (POST) and the state the page polls. */
export function paymentPage(ws, method, url, form) {
  const orderId = (method === 'POST' ? form.get('orderId') : url.searchParams.get('orderId')) ?? '';
  const found = allOrders(ws).find(({ order }) => order.orderId === orderId);
  if (url.pathname === '/pay/checkout/state') {
    return found ? { json: { orderType: found.order.orderType, outcome: found.order.outcome, hijack: !!found.order.hijack } } : { status: 404, json: { error: 'no such order' } };
  }
  if (!found) return { status: 404, ...html('<p>訂單不存在</p>') };
  const { tenant, order } = found;
  if (method === 'POST' && order.status === 'Unpaid') settle(tenant, order, form.get('action') === 'pay' ? 'paid' : 'failed');
  const buttons = order.status === 'Unpaid'
    ? `<form method="post"><input type="hidden" name="orderId" value="${escape(order.orderId)}"><button name="action" value="pay">確認付款</button><button name="action" value="fail">取消付款</button></form>`
    : '';
  return html(`<body data-order-id="${escape(order.orderId)}"><h1>Teravo 支付</h1><p>訂單編號：${escape(order.orderId)}</p><p>套餐價格：¥${escape(order.priceCny.toFixed(2))}</p>`
    + `<p>點數抵扣：${escape(order.deductQuvexPoints)} 點</p><p>應付現金：¥<b id="cash">${escape(order.payableCash.toFixed(2))}</b></p>${buttons}<p id="note"></p><script>${PAGE_SCRIPT}</script></body>`);
}
