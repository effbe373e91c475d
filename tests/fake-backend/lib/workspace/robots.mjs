// The team's robots and how the boss service number uses one: the robots the team bought (attached to at
// most one service number each), the number's robot settings, renaming and deleting. Saves are refused the
// way the service refuses them: an unknown, deleted or expired robot cannot be attached, counts stay within
// 0–100 and the session time-out is never negative.
import { cursorPage, failed, live, nextMark, ok } from './store.mjs';
import { refuse, withViewer } from './viewer.mjs';

const DAY_MS = 86_400_000;
const COUNT_FIELDS = ['sensitiveWordsCount', 'cumulativeMissCount', 'continuousMissCount', 'sameQuestionCount', 'sameResponseCount'];
const settingsOf = (tenant) => (tenant.admin.robot ??= {});

/** Three robots per team: two usable ones of either kind and one whose payment window has run out. */
export function seedRobots(tenant, now, tick) {
  const robot = (id, fields) => {
    tenant.robots[id] = { id, robotId: `${id}-core`, robotServiceId: `${id}-svc`, trial: false, status: 'Active', identityType: 'VirtualPersona', expireTime: now + 365 * DAY_MS, order: null, bindingServiceNumber: null, updateTime: tick(), ...fields };
  };
  robot(`robot-${tenant.id}-1`, { name: '客服小幫手' });
  robot(`robot-${tenant.id}-2`, { name: '銷售助理', identityType: 'VirtualEmployee' });
  robot(`robot-${tenant.id}-3`, {
    name: '待付款機器人', status: 'Unpaid', expireTime: null,
    order: { needPay: true, paymentStatus: 'Unpaid', latest: { orderId: `order-${tenant.id}-3`, status: 'Unpaid', payUrl: null, payStartTime: now - DAY_MS, reserveTimeoutSeconds: 900, payExpireTime: null } },
  });
}

const expired = (robot, now = Date.now()) => robot.expireTime != null && Number(robot.expireTime) < now;
const paymentTimedOut = (robot, now = Date.now()) => {
  const latest = robot.order?.latest;
  if (!robot.order?.needPay || !latest) return false;
  const deadline = Number(latest.payExpireTime) > 0 ? Number(latest.payExpireTime) : Number(latest.payStartTime) + Number(latest.reserveTimeoutSeconds) * 1000;
  return Number.isFinite(deadline) && deadline <= now;
};
const robotByService = (tenant, robotServiceId) => Object.values(tenant.robots).find((r) => live(r) && r.robotServiceId === robotServiceId) ?? null;
const robotById = (tenant, id) => {
  const robot = tenant.robots[id];
  if (!live(robot)) refuse('機器人不存在', 'ROBOT_NOT_FOUND');
  return robot;
};

function checkSettings(request) {
  const timeout = Number(request.robotTimeoutTime ?? 0);
  if (!Number.isFinite(timeout) || timeout < 0) refuse('會話超時時間不可小於 0', 'INVALID_TIMEOUT');
  for (const field of COUNT_FIELDS) {
    const value = request[field];
    if (value === null || value === undefined || value === '') continue;
    if (!Number.isInteger(Number(value)) || Number(value) < 0 || Number(value) > 100) refuse('次數須介於 0 到 100 之間', 'INVALID_COUNT');
  }
}

function rebind(viewer, sn, attached) {
  const now = nextMark(viewer.ws);
  for (const robot of Object.values(viewer.tenant.robots)) {
    if (robot.bindingServiceNumber?.id === sn.id && robot !== attached) Object.assign(robot, { bindingServiceNumber: null, updateTime: now });
  }
  if (attached && attached.bindingServiceNumber?.id !== sn.id) Object.assign(attached, { bindingServiceNumber: { id: sn.id, name: sn.name, status: 'Bound' }, updateTime: now });
}

export const robotHandlers = {
  ServiceNumberRobotItem: withViewer((viewer, request) => {
    const sn = viewer.tenant.serviceNumbers[request.serviceNumberId ?? viewer.tenant.bossServiceNumberId];
    if (!sn) refuse('服務號不存在', 'SERVICE_NUMBER_NOT_FOUND');
    return ok(settingsOf(viewer.tenant)[sn.id] ?? null);
  }),
  SaveServiceNumberRobot: withViewer((viewer, request) => {
    const sn = viewer.tenant.serviceNumbers[request.serviceNumberId ?? viewer.tenant.bossServiceNumberId];
    if (!sn) refuse('服務號不存在', 'SERVICE_NUMBER_NOT_FOUND');
    checkSettings(request);
    let attached = null;
    if (request.useRobot === true) {
      attached = robotByService(viewer.tenant, request.robotServiceId);
      if (!attached) refuse('機器人不存在', 'ROBOT_NOT_FOUND');
      if (expired(attached) || attached.order?.needPay) refuse('機器人已到期或尚未付款，無法掛接', 'ROBOT_UNAVAILABLE');
      const elsewhere = attached.bindingServiceNumber?.id;
      if (elsewhere && elsewhere !== sn.id) refuse('機器人已掛接其他服務號', 'ROBOT_OCCUPIED');
    }
    rebind(viewer, sn, attached);
    const saved = { ...request, id: `robot-setting-${sn.id}`, serviceNumberId: sn.id, tenantId: viewer.tenantId, updateTime: nextMark(viewer.ws) };
    settingsOf(viewer.tenant)[sn.id] = saved;
    return ok(saved);
  }),
  MyRobotList: withViewer((viewer, request) => ok({ ...cursorPage(viewer.ws, Object.values(viewer.tenant.robots), { refreshTime: request.refreshTime, pageSize: request.pageSize }), trialUsed: !!viewer.tenant.admin.trialUsed })),
  MyRobotActiveByRobotId: withViewer((viewer, request) => {
    const robot = Object.values(viewer.tenant.robots).find((r) => live(r) && r.robotId === request.robotId);
    return robot ? ok({ robotId: robot.robotId, expireTime: robot.expireTime, status: robot.status }) : failed('機器人不存在', 'ROBOT_NOT_FOUND', null);
  }),
  UpdateMyRobot: withViewer((viewer, request) => {
    const robot = robotById(viewer.tenant, request.id);
    const name = typeof request.name === 'string' ? request.name.trim() : '';
    if (!name) refuse('機器人名稱不能為空', 'NAME_REQUIRED');
    Object.assign(robot, { name, updateTime: nextMark(viewer.ws) });
    for (const settings of Object.values(settingsOf(viewer.tenant))) if (settings.useRobot && settings.robotServiceId === robot.robotServiceId) settings.robotName = name;
    return ok(true);
  }),
  DeleteMyRobot: withViewer((viewer, request) => {
    const robot = robotById(viewer.tenant, request.id);
    if (!paymentTimedOut(robot)) refuse('僅支付超時的機器人可以刪除', 'ROBOT_NOT_DELETABLE');
    Object.assign(robot, { status: 'Delete', updateTime: nextMark(viewer.ws) });
    return ok(true);
  }),
};
