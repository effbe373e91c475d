// The workspaces the backend starts with. `demo`: two teams, two accounts, a few customers with their rooms,
// messages, labels, a task and a memo. `large`: the demo plus, in the first team, 10,000 service rooms with
// 100,000 messages, 5,000 customers, 500 memos and 2,000 tasks, generated the same way on every run.
import { DEMO } from '../demo.mjs';
import { emptyTenant, lastMessageOf } from './store.mjs';
import { seedRobots } from './robots.mjs';
import { seedNuboApps } from './nubo-seed.mjs';

export const SECOND = {
  accountId: 'acc-demo-2',
  employeeId: 'emp-demo-2',
  tenantId: 'tenant-demo-2',
  serviceNumberId: 'sn-demo-2',
  memberRoomId: 'room-team-2',
  systemRoomId: 'room-system-2',
  personRoomId: 'room-person-2',
  ownEmployeeId: 'emp-demo-3',
};

/** Hands out strictly rising change marks for seeded items, oldest first. */
function clock(now, span) {
  let t = now - span;
  return (stepMs = 1) => (t += stepMs);
}

function message(tenantId, roomId, sequence, { sourceType, senderId, senderName, text, sendTime, type = 'Text', content, channel = 'Line' }) {
  return {
    id: `${roomId}-msg-${sequence}`, roomId, tenantId, sequence, type, sourceType, senderId, senderName, accountId: senderId,
    sendTime, content: content ?? JSON.stringify({ text }), channel, osType: 'pc', sessionId: `${roomId}-session`, flag: 0,
  };
}

function contactInfo(c) {
  return { id: c.id, name: c.name, alias: c.alias, avatarId: c.avatarId, contactType: 'Customer', status: c.status, channel: c.channel, roomId: c.roomId, accountId: c.accountId };
}

/** Puts a room with its messages (oldest first) into the tenant; the room's preview follows its last message. */
function addRoom(tenant, room, messages) {
  const last = messages.at(-1);
  tenant.rooms[room.id] = {
    tenantId: tenant.id, isTop: false, isMute: false, memberCount: 2, isTransfer: false, transferReason: '', mergeTargetRoomId: '',
    businessId: '', avatarId: '', homePagePicId: '', unreadCount: 0, ...room,
    lastSequence: last?.sequence ?? 0, lastMessage: last ? lastMessageOf(last) : null, updateTime: room.updateTime ?? last?.sendTime ?? 0,
  };
  tenant.messages[room.id] = messages;
}

function addMembers(tenant, roomId, people, tick) {
  tenant.members[roomId] = people.map((p) => ({
    id: `${roomId}:${p.memberId}`, memberId: p.memberId, accountId: p.accountId, type: p.type ?? 'User', status: 'Enable', privilege: p.privilege ?? 'Common',
    roomId, tenantId: tenant.id, serviceNumberId: p.serviceNumberId ?? null, lastReadSequence: 0, lastReceivedSequence: 0, firstSequence: 1,
    userInfo: { id: p.memberId, openId: p.openId ?? null, name: p.name, avatarId: '' }, updateTime: tick(),
  }));
}

function team(tenantId, { name, shortName, code, serviceNumberId, memberRoomId, systemRoomId, ownerAccountId, tick }) {
  const tenant = emptyTenant({ id: tenantId, name, shortName, code, description: name, avatarId: '', industry: '', industrySub: '', type: 'Company', systemRoomId, bossServiceNumberId: serviceNumberId });
  tenant.serviceNumbers[serviceNumberId] = {
    id: serviceNumberId, name: `${shortName} 客服`, avatarId: '', type: 'Boss', ownerId: ownerAccountId, accountId: ownerAccountId, memberRoomId,
    description: `${name}的服務號`, code: `${code}-SN`, tenantId, openType: 'Public', status: 'Enable', createTime: tick(), updateTime: tick(),
  };
  tenant.labels[`label-vip-${serviceNumberId}`] = {
    id: `label-vip-${serviceNumberId}`, name: 'VIP', description: '', color: '#D4A017', status: 'Enable', sourceType: 'System', type: 'Vip', tenantId,
    serviceNumberId, createTime: tick(), updateTime: tick(), hidden: true,
  };
  seedRobots(tenant, Date.now(), tick);
  return tenant;
}

function employee(tenant, { id, accountId, name, personRoomId, joinType = 'Member', tick }) {
  tenant.employees[id] = {
    id, name, accountId, tenantId: tenant.id, channel: 'Kova', personRoomId, joinType, status: 'Enable', avatarId: '', mood: '', createTime: tick(), updateTime: tick(),
  };
  for (const sn of Object.values(tenant.serviceNumbers)) {
    (tenant.serviceMembers[sn.id] ??= []).push({
      id: `${sn.id}:${id}`, memberId: id, accountId, tenantId: tenant.id, serviceNumberId: sn.id, status: 'Enable', type: 'User',
      privilege: joinType === 'Owner' ? 'Owner' : 'Common', employeeInfo: { name, avatarId: '' }, updateTime: tick(),
    });
  }
}

const CUSTOMERS = [
  { id: 'contact-1', name: '王小明', alias: '', channel: 'Line', roomId: 'room-svc-1', status: 'new_case', unread: 2 },
  { id: 'contact-2', name: 'Alice Chen', alias: 'Alice (VIP)', channel: 'Facebook', roomId: 'room-svc-2', status: 'serving', unread: 0 },
  { id: 'contact-3', name: '林美華', alias: '', channel: 'Webchat', roomId: 'room-svc-3', status: 'serving', unread: 0 },
  { id: 'contact-4', name: '陳大文', alias: '', channel: 'Instagram', roomId: 'room-svc-4', status: 'robot_serving', unread: 1 },
];

function addCustomer(tenant, c, i, { now, tick, serviceNumberId, agent }) {
  const contact = {
    id: c.id, name: c.name, alias: c.alias, avatarId: '', channel: c.channel, contactType: 'Customer', description: '', status: 'Enable',
    tenantId: tenant.id, serviceNumberId, roomId: c.roomId, accountId: `cust-acc-${c.id}`, openId: `open-${c.id}`,
    createTime: now - (5_000 + i) * 60_000, lastInteractionTime: now - (20 + i) * 60_000, updateTime: tick(), phone: '', email: '', company: '',
  };
  tenant.contacts[c.id] = contact;
  const customer = { sourceType: 'Customer', senderId: contact.id, senderName: c.name, channel: c.channel };
  const messages = c.messages ?? [
    message(tenant.id, c.roomId, 1, { ...customer, text: '您好，我想詢問訂單進度', sendTime: now - (50 + i) * 60_000 }),
    message(tenant.id, c.roomId, 2, { sourceType: 'Agent', senderId: agent.accountId, senderName: agent.name, channel: c.channel, text: '您好，請提供訂單編號', sendTime: now - (45 + i) * 60_000 }),
    message(tenant.id, c.roomId, 3, { ...customer, text: '訂單編號是 A1024', sendTime: now - (40 + i) * 60_000 }),
  ];
  const serving = c.status === 'serving';
  addRoom(tenant, {
    id: c.roomId, name: c.name, type: 'Services', status: c.status, unreadCount: c.unread, serviceNumberId,
    sessionStatus: serving ? 'AgentActive' : c.status === 'robot_serving' ? 'RobotActive' : 'DistributeActive', sessionId: `${c.roomId}-session`,
    sessionStartTime: now - (45 + i) * 60_000, agentId: serving ? agent.accountId : '', ownerId: contact.id, contactId: c.id, channel: c.channel,
    updateTime: tick(),
  }, messages);
  addMembers(tenant, c.roomId, [{ memberId: contact.id, accountId: contact.accountId, name: c.name, type: 'Contact' }, { memberId: agent.employeeId, accountId: agent.accountId, name: agent.name, serviceNumberId }], tick);
  return contact;
}

function basicRooms(tenant, { personRoomId, systemRoomId, memberRoomId, serviceNumberId, owner, now, tick }) {
  const say = (roomId, text, minutesAgo, sourceType = 'User') =>
    message(tenant.id, roomId, 1, { sourceType, senderId: owner.accountId, senderName: owner.name, text, sendTime: now - minutesAgo * 60_000, channel: 'Kova' });
  if (personRoomId) addRoom(tenant, { id: personRoomId, name: owner.name, type: 'person', status: 'my_chat_room', updateTime: tick() }, [say(personRoomId, '備忘：明天檢查退貨單', 300)]);
  // The system room's notices come from the system, not from the owner.
  const notice = { ...say(systemRoomId, '歡迎使用 Kova', 900, 'System'), senderId: 'system', accountId: 'system', senderName: '系統' };
  addRoom(tenant, { id: systemRoomId, name: '系統', type: 'SYSTEM', status: 'my_chat_room', updateTime: tick() }, [notice]);
  addRoom(tenant, { id: memberRoomId, name: '團隊', type: 'ServiceMember', status: 'my_chat_room', serviceNumberId, updateTime: tick() }, [say(memberRoomId, '今天的值班表已更新', 120)]);
}

export function demoWorkspace(now = Date.now()) {
  const tick = clock(now, 60 * 60_000);
  const owner = { accountId: DEMO.accountId, employeeId: DEMO.employeeId, name: '示範客服' };
  const colleague = { accountId: SECOND.accountId, employeeId: SECOND.employeeId, name: '王同事' };
  const first = team(DEMO.tenantId, {
    name: '示範團隊', shortName: '示範', code: 'DEMO', serviceNumberId: DEMO.serviceNumberId, memberRoomId: DEMO.memberRoomId,
    systemRoomId: DEMO.systemRoomId, ownerAccountId: owner.accountId, tick,
  });
  employee(first, { id: owner.employeeId, accountId: owner.accountId, name: owner.name, personRoomId: DEMO.personRoomId, joinType: 'Owner', tick });
  employee(first, { id: colleague.employeeId, accountId: colleague.accountId, name: colleague.name, personRoomId: SECOND.personRoomId, tick });
  basicRooms(first, { personRoomId: DEMO.personRoomId, systemRoomId: DEMO.systemRoomId, memberRoomId: DEMO.memberRoomId, serviceNumberId: DEMO.serviceNumberId, owner, now, tick });
  addRoom(first, { id: SECOND.personRoomId, name: colleague.name, type: 'person', status: 'my_chat_room', updateTime: tick() }, []);
  addMembers(first, DEMO.memberRoomId, [
    { memberId: owner.employeeId, accountId: owner.accountId, name: owner.name, privilege: 'Owner', serviceNumberId: DEMO.serviceNumberId },
    { memberId: colleague.employeeId, accountId: colleague.accountId, name: colleague.name, serviceNumberId: DEMO.serviceNumberId },
    { memberId: 'asst-1', accountId: 'asst-1', name: '', type: 'Assistant', serviceNumberId: DEMO.serviceNumberId },
  ], tick);
  CUSTOMERS.forEach((c, i) => addCustomer(first, c, i, { now, tick, serviceNumberId: DEMO.serviceNumberId, agent: owner }));
  first.assistants['asst-1'] = {
    id: 'asst-1', tenantId: first.id, name: '客服機器人', description: '回答常見問題', avatarId: '', avatarUrl: '', source: 'Kova', status: 'Enable',
    paymentStatus: 'Paid', responseMode: 'Auto', webhookUrl: '', trial: false, expireTime: now + 30 * 86_400_000, serviceNumberId: DEMO.serviceNumberId, updateTime: tick(),
  };
  seedNuboApps(first, now);
  first.identities['ident-1'] = { id: 'ident-1', name: '示範客服（官方）', avatarId: '', serviceNumberId: DEMO.serviceNumberId, tenantId: first.id, type: 'Official', isDefault: true };
  first.labels['label-1'] = {
    id: 'label-1', name: 'VIP', description: '', color: '#F5A623', status: 'Enable', sourceType: 'Custom', type: 'Normal', tenantId: first.id,
    serviceNumberId: DEMO.serviceNumberId, createTime: now - 1000 * 60_000, updateTime: tick(),
  };
  // A LINE group of this team, one whose owner was never recorded, and (below) another team's group that the
  // backend lists to both teams because the same group is bound to both.
  const groupMessage = (roomId, text) => [message(first.id, roomId, 1, { sourceType: 'Customer', senderId: 'contact-1', senderName: '王小明', text, sendTime: now - 35 * 60_000 })];
  addRoom(first, { id: 'room-line-group-1', name: '示範 LINE 群組', type: 'LineGroup', status: 'serving', serviceNumberId: DEMO.serviceNumberId, ownerId: 'room-line-group-1', unreadCount: 1, updateTime: tick() }, groupMessage('room-line-group-1', '大家好'));
  addRoom(first, { id: 'room-line-group-3', tenantId: '', name: '舊 LINE 群組', type: 'LineGroup', status: 'serving', serviceNumberId: DEMO.serviceNumberId, updateTime: tick() }, groupMessage('room-line-group-3', '舊群組訊息'));
  first.lineGroupContacts['lgc-1'] = {
    id: 'lgc-1', tenantId: first.id, serviceNumberId: DEMO.serviceNumberId, lineGroupId: 'room-line-group-1', roomId: 'room-line-group-1', scopeId: 'U-line-1',
    contactId: 'contact-1', status: 'Enable', createTime: now - 90 * 60_000, updateTime: tick(),
  };
  first.todos['todo-1'] = {
    id: 'todo-1', accountId: owner.accountId, title: '回覆王小明的訂單問題', remindTime: now + 3_600_000, roomId: 'room-svc-1', messageId: 'room-svc-1-msg-3',
    status: 'Progress', createTime: now - 60 * 60_000, updateTime: tick(),
  };
  const taskRoomMessages = [message(first.id, 'room-task-1', 1, { sourceType: 'Agent', senderId: owner.accountId, senderName: owner.name, text: '已建立退貨單', sendTime: now - 30 * 60_000, channel: 'Kova' })];
  addRoom(first, { id: 'room-task-1', name: '訂單 A1024 退貨', type: 'BUSINESS', status: 'my_chat_room', businessId: 'BIZ-0042', updateTime: tick() }, taskRoomMessages);
  addMembers(first, 'room-task-1', [{ memberId: owner.employeeId, accountId: owner.accountId, name: owner.name, privilege: 'Owner' }], tick);
  first.tasks['room-task-1'] = {
    id: 'room-task-1', businessId: 'BIZ-0042', businessName: '訂單 A1024 退貨', businessDescription: '客戶要求退貨', businessStatus: 'Progress',
    businessEndTime: now + 86_400_000, businessCompleteTime: null, ownerId: owner.accountId, mainRoomId: 'room-svc-1', createTime: now - 120 * 60_000,
    updateTime: tick(), unreadCount: 0, isWarning: false, status: 'Enable', contactId: 'contact-1',
  };
  first.processCards['card-1'] = { id: 'card-1', messageId: 'room-svc-2-msg-2', roomId: 'room-svc-2', bizStatus: 'Pending', updateTime: tick() };
  first.aiSuggestions['room-svc-2'] = [{ id: 'ai-1', content: JSON.stringify({ text: '建議回覆：我們已收到您的訂單，將於三天內出貨。' }), sendTime: now - 44 * 60_000, senderId: 'asst-1', senderName: '客服機器人', sessionId: 'room-svc-2-session' }];

  const second = team(SECOND.tenantId, {
    name: '第二團隊', shortName: '第二', code: 'TEAM2', serviceNumberId: SECOND.serviceNumberId, memberRoomId: SECOND.memberRoomId,
    systemRoomId: SECOND.systemRoomId, ownerAccountId: owner.accountId, tick,
  });
  employee(second, { id: SECOND.ownEmployeeId, accountId: owner.accountId, name: owner.name, personRoomId: DEMO.personRoomId, joinType: 'Owner', tick });
  basicRooms(second, { systemRoomId: SECOND.systemRoomId, memberRoomId: SECOND.memberRoomId, serviceNumberId: SECOND.serviceNumberId, owner, now, tick });
  addCustomer(second, { id: 'contact-21', name: '第二團隊客戶', alias: '', channel: 'Line', roomId: 'room-svc-21', status: 'new_case', unread: 1 }, 0,
    { now, tick, serviceNumberId: SECOND.serviceNumberId, agent: { ...owner, employeeId: SECOND.ownEmployeeId } });
  addRoom(second, { id: 'room-line-group-2', name: '兩團隊共用群組', type: 'LineGroup', status: 'serving', serviceNumberId: SECOND.serviceNumberId, sharedTenantIds: [first.id], updateTime: tick() },
    [message(second.id, 'room-line-group-2', 1, { sourceType: 'Customer', senderId: 'contact-21', senderName: '第二團隊客戶', text: '共用群組', sendTime: now - 33 * 60_000 })]);

  const ws = {
    seed: 'demo', mark: 0, serial: 0,
    tenants: { [first.id]: first, [second.id]: second },
    accounts: {
      [owner.accountId]: { id: owner.accountId, name: owner.name, personRoomId: DEMO.personRoomId, tenantIds: [first.id, second.id], lastTenantId: first.id },
      [colleague.accountId]: { id: colleague.accountId, name: colleague.name, personRoomId: SECOND.personRoomId, tenantIds: [first.id], lastTenantId: first.id },
    },
  };
  ws.mark = tick();
  return ws;
}

/** A small deterministic generator, so the large workspace is the same on every run. */
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export const LARGE = { rooms: 10_000, messagesPerRoom: 10, customers: 5_000, todos: 500, tasks: 2_000 };

const SURNAMES = ['王', '李', '張', '劉', '陳', '楊', '黃', '趙', '吳', '周'];
const GIVEN = ['小明', '美華', '大文', '志豪', '雅婷', '家豪', '淑芬', '俊傑', '怡君', '建宏'];
const CHANNELS = ['Line', 'Facebook', 'Instagram', 'Webchat'];
const LINES = ['您好，我想詢問訂單進度', '請問什麼時候出貨？', '謝謝您的協助', '可以幫我改地址嗎？', '我要退貨', '收到了，謝謝'];
const STATUSES = ['serving', 'serving', 'completed', 'new_case', 'robot_serving'];

export function largeWorkspace(now = Date.now()) {
  const ws = demoWorkspace(now);
  ws.seed = 'large';
  const tenant = ws.tenants[DEMO.tenantId];
  const owner = { accountId: DEMO.accountId, employeeId: DEMO.employeeId, name: '示範客服' };
  const rnd = random(15);
  const pick = (list) => list[Math.floor(rnd() * list.length)];
  const span = 30 * 86_400_000;
  let mark = now - span;
  const tick = () => (mark += 1);
  for (let i = 0; i < LARGE.customers; i++) {
    const id = `bulk-contact-${i}`;
    const created = now - span + Math.floor(rnd() * span);
    tenant.contacts[id] = {
      id, name: `${pick(SURNAMES)}${pick(GIVEN)}${i}`, alias: '', avatarId: '', channel: pick(CHANNELS), contactType: 'Customer', description: '',
      status: 'Enable', tenantId: tenant.id, serviceNumberId: DEMO.serviceNumberId, roomId: `bulk-room-${i}`, accountId: `cust-acc-${id}`,
      openId: `open-${id}`, createTime: created, lastInteractionTime: created, updateTime: tick(),
    };
  }
  for (let r = 0; r < LARGE.rooms; r++) {
    const contact = tenant.contacts[`bulk-contact-${r % LARGE.customers}`];
    const roomId = `bulk-room-${r}`;
    const status = pick(STATUSES);
    const start = now - span + Math.floor(rnd() * (span - 3_600_000));
    const messages = [];
    for (let s = 1; s <= LARGE.messagesPerRoom; s++) {
      const fromCustomer = s % 2 === 1;
      messages.push(message(tenant.id, roomId, s, {
        sourceType: fromCustomer ? 'Customer' : 'Agent', senderId: fromCustomer ? contact.id : owner.accountId, senderName: fromCustomer ? contact.name : owner.name,
        text: pick(LINES), sendTime: start + s * 60_000, channel: contact.channel,
      }));
    }
    contact.lastInteractionTime = Math.max(contact.lastInteractionTime, start + LARGE.messagesPerRoom * 60_000);
    tenant.rooms[roomId] = {
      id: roomId, tenantId: tenant.id, name: contact.name, type: 'Services', status, sessionStatus: status === 'serving' ? 'AgentActive' : status === 'robot_serving' ? 'RobotActive' : status === 'completed' ? 'AgentStop' : 'DistributeActive',
      sessionId: `${roomId}-session`, sessionStartTime: start, agentId: status === 'serving' ? owner.accountId : '', ownerId: contact.id, serviceNumberId: DEMO.serviceNumberId,
      contactId: contact.id, channel: contact.channel, unreadCount: status === 'new_case' ? 1 + Math.floor(rnd() * 5) : 0, isTop: false, isMute: false, memberCount: 2,
      isTransfer: false, transferReason: '', mergeTargetRoomId: '', businessId: '', avatarId: '', homePagePicId: '',
      lastSequence: LARGE.messagesPerRoom, lastMessage: lastMessageOf(messages.at(-1)), updateTime: 0,
    };
    tenant.messages[roomId] = messages;
  }
  // Rooms change in the order of their last message, so a cursor walks them as a client would see them arrive.
  Object.values(tenant.rooms)
    .filter((room) => room.id.startsWith('bulk-room-'))
    .sort((a, b) => a.lastMessage.sendTime - b.lastMessage.sendTime)
    .forEach((room) => (room.updateTime = tick()));
  for (let t = 0; t < LARGE.tasks; t++) {
    const id = `bulk-task-${t}`;
    tenant.tasks[id] = {
      id, businessId: `BIZ-${String(1000 + t).padStart(5, '0')}`, businessName: `任務 ${t + 1}`, businessDescription: pick(LINES), businessStatus: rnd() < 0.3 ? 'Complete' : 'Progress',
      businessEndTime: now + Math.floor(rnd() * span), businessCompleteTime: null, ownerId: owner.accountId, mainRoomId: `bulk-room-${t}`, createTime: now - span + t * 1000,
      updateTime: tick(), unreadCount: 0, isWarning: false, status: 'Enable', contactId: `bulk-contact-${t % LARGE.customers}`,
    };
  }
  for (let m = 0; m < LARGE.todos; m++) {
    const id = `bulk-todo-${m}`;
    tenant.todos[id] = {
      id, accountId: owner.accountId, title: `備忘 ${m + 1}：${pick(LINES)}`, remindTime: now + Math.floor(rnd() * span), roomId: `bulk-room-${m}`, messageId: null,
      status: rnd() < 0.2 ? 'Done' : 'Progress', createTime: now - span + m * 1000, updateTime: tick(),
    };
  }
  ws.mark = Math.max(ws.mark, mark);
  return ws;
}

export const SEEDS = { demo: demoWorkspace, large: largeWorkspace };
