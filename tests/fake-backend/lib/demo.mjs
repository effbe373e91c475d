// Demonstration data: one account in one team with a few customers, rooms, messages, tasks and memos.
const now = Date.now();
const minutes = (n) => now - n * 60_000;

export const DEMO = {
  accountId: 'acc-demo-1',
  tenantId: 'tenant-demo-1',
  employeeId: 'emp-demo-1',
  serviceNumberId: 'sn-demo-1',
  personRoomId: 'room-person-1',
  systemRoomId: 'room-system-1',
  memberRoomId: 'room-team-1',
};

const boss = {
  id: DEMO.serviceNumberId, name: 'Kova 客服', avatarId: '', type: 'Boss', ownerId: DEMO.accountId,
  accountId: DEMO.accountId, memberRoomId: DEMO.memberRoomId, description: '示範團隊的服務號',
};

const employee = {
  id: DEMO.employeeId, name: '示範客服', accountId: DEMO.accountId, tenantId: DEMO.tenantId, channel: 'Kova',
  personRoomId: DEMO.personRoomId, joinType: 'Owner', status: 'Enable', avatarId: '', createTime: minutes(10_000),
  updateTime: minutes(100),
};

/** The member record of an account in the demo team, with the name and avatar the account set. */
export function employeeOf(accountId, { name, avatarId } = {}) {
  return { ...employee, accountId, ...(name !== undefined ? { name } : {}), ...(avatarId ? { avatarId } : {}) };
}

const relation = {
  type: 'Company', id: DEMO.tenantId, description: '示範團隊', industry: '', industrySub: '', code: 'DEMO',
  name: '示範團隊', shortName: '示範', avatarId: '', isLastTenant: true, accountId: DEMO.accountId,
  relationId: 'rel-demo-1', openId: 'open-demo-1', unreadCount: 3, officialServiceNumberId: DEMO.serviceNumberId,
  manageServiceNumberId: DEMO.serviceNumberId, joinTime: minutes(10_000), bossServiceNumber: boss,
  systemRoomId: DEMO.systemRoomId,
};

/** The online id of an account: the key its socket handshake and offline queue go by. */
export function onlineIdOf(accountId) {
  return accountId === DEMO.accountId ? 'online-demo-1' : `online-${accountId}`;
}

/** A full login answer for `accountId` (the demo account unless told) carrying the freshly issued `token`. */
export function loginResult(token, { accountId = DEMO.accountId, name = '示範客服', loginStatus = 'Success', loginType = 'QRCode', avatarId } = {}) {
  const member = employeeOf(accountId, { name, avatarId });
  const team = { ...relation, accountId };
  return {
    name, accountId, countryCode: '886', mobile: '0900000000', tokenId: token,
    loginType, onlineId: onlineIdOf(accountId), personRoomId: DEMO.personRoomId, lastTenantId: DEMO.tenantId,
    systemAccountId: 'sys-demo-1', loginStatus, isMute: false, accountType: 'Person', isInitial: name.trim() === '',
    tenantRelations: [team], currentTenantInfo: { ...team, employeeInfo: member }, currentEmployeeInfo: member,
  };
}

const customers = [
  { id: 'contact-1', name: '王小明', alias: '', channel: 'Line', roomId: 'room-svc-1' },
  { id: 'contact-2', name: 'Alice Chen', alias: 'Alice (VIP)', channel: 'Facebook', roomId: 'room-svc-2' },
  { id: 'contact-3', name: '林美華', alias: '', channel: 'Webchat', roomId: 'room-svc-3' },
].map((c, i) => ({
  ...c, avatarId: '', contactType: 'Customer', createTime: minutes(5_000 + i), description: '', status: 'Enable',
  tenantId: DEMO.tenantId, updateTime: minutes(30 + i), lastInteractionTime: minutes(20 + i), accountId: `cust-acc-${i + 1}`,
}));

function message(roomId, sequence, sourceType, text, ago) {
  return {
    id: `${roomId}-msg-${sequence}`, type: 'Text', sourceType, senderName: sourceType === 'Customer' ? '客戶' : '示範客服',
    senderId: sourceType === 'Customer' ? 'customer' : DEMO.accountId, accountId: DEMO.accountId, sendTime: minutes(ago),
    roomId, sequence, tenantId: DEMO.tenantId, osType: 'pc', channel: 'Line', appointChannel: '',
    content: JSON.stringify({ text }), tag: null, themeId: null, nearMessageId: null, sessionId: `${roomId}-session`,
    channelMessageId: null, excludeMemberIds: null, recipientId: null, recipientAccountId: null, flag: 0,
  };
}

const messages = new Map(
  customers.map((c, i) => [
    c.roomId,
    [message(c.roomId, 1, 'Customer', '您好，我想詢問訂單進度', 50 + i), message(c.roomId, 2, 'Agent', '您好，請提供訂單編號', 45 + i),
      message(c.roomId, 3, 'Customer', '訂單編號是 A1024', 40 + i)],
  ]),
);

function room(c, i) {
  const last = messages.get(c.roomId).at(-1);
  return {
    id: c.roomId, tenantId: DEMO.tenantId, name: c.name, lastSequence: last.sequence, updateTime: last.sendTime,
    status: i === 0 ? 'new_case' : 'my_serving', sessionStatus: 'AgentActive', sessionId: `${c.roomId}-session`,
    type: 'Services', unreadCount: i === 0 ? 2 : 0, avatarId: '', homePagePicId: '', isTop: false, isMute: false,
    memberCount: 2, serviceNumberId: DEMO.serviceNumberId, agentId: DEMO.accountId, ownerId: DEMO.accountId,
    isTransfer: false, transferReason: '', mergeTargetRoomId: '', businessId: '',
    contactInfo: { id: c.id, name: c.name, avatarId: '', contactType: 'Customer', status: 'Enable' },
    lastMessage: { type: last.type, content: last.content, sourceType: last.sourceType, sendTime: last.sendTime,
      senderId: last.senderId, senderName: last.senderName },
  };
}

const rooms = customers.map(room);
const lineGroupRooms = [{
  ...rooms[0], id: 'room-line-group-1', name: '示範 LINE 群組', type: 'LineGroup', contactInfo: null, unreadCount: 1,
}];

const page = (items, extra = {}) => ({ items, count: items.length, totalCount: items.length, hasNextPage: false, refreshTime: now, ...extra });
export const ok = (data = null) => ({ status: 200, success: true, msg: 'success', code: '0', data, timeCost: 1 });
export const failed = (msg, code = 'ERROR') => ({ status: 200, success: false, msg, code, data: null, timeCost: 1 });

function messagesOf(request) {
  const list = messages.get(request?.roomId) ?? [];
  return { count: list.length, hasNextPage: false, lastSequence: list.at(-1)?.sequence ?? 0, items: list };
}

function sent(request) {
  const roomId = request?.roomId ?? 'room-svc-1';
  const list = messages.get(roomId) ?? [];
  const text = typeof request?.content === 'string' ? request.content : JSON.stringify(request?.content ?? {});
  const item = { ...message(roomId, (list.at(-1)?.sequence ?? 0) + 1, 'Agent', '', 0), type: request?.type ?? 'Text', content: text };
  list.push(item);
  messages.set(roomId, list);
  return item;
}

/** Handlers by operation name: (variables, context) → the root field's value. */
export function demoScenario() {
  const todos = [
    { id: 'todo-1', title: '回覆王小明的訂單問題', remindTime: now + 3_600_000, roomId: 'room-svc-1', messageId: 'room-svc-1-msg-3',
      status: 'Progress', createTime: minutes(60), updateTime: minutes(60) },
  ];
  const tasks = [
    { id: 'room-task-1', businessId: 'BIZ-0042', businessName: '訂單 A1024 退貨', businessDescription: '客戶要求退貨',
      businessStatus: 'Progress', businessEndTime: now + 86_400_000, businessCompleteTime: null, ownerId: DEMO.accountId,
      mainRoomId: 'room-svc-1', createTime: minutes(120), updateTime: minutes(30), unreadCount: 0, isWarning: false,
      status: 'Enable', contactInfo: { id: 'contact-1', name: '王小明', avatarId: '' },
      lastMessage: { content: JSON.stringify({ text: '已建立退貨單' }), sourceType: 'Agent', sendTime: minutes(30) } },
  ];
  const handlers = {
    TenantRelations: () => ok([relation]),
    EmployeeProfile: () => ok(employee),
    TenantEmployeeList: () => ok(page([employee])),
    EndRoomList: () => ok(page(rooms.slice(1))),
    RobotRoomList: () => ok(page([])),
    LineGroupList: () => ok(page(lineGroupRooms)),
    WeightSyncRoomList: () => ok({ weight: 0, hasNextPage: false, totalCount: rooms.length, items: rooms }),
    RoomItem: (v) => ok(rooms.find((r) => r.id === v.request?.roomId) ?? null),
    GetUnreadCount: () => ok(rooms.reduce((sum, r) => sum + r.unreadCount, 0)),
    TenantUnreadStatistics: () => ok({ systemUnreadCount: 0, commonUnreadCount: 0, businessUnreadCount: 0,
      serviceUnreadCount: 2, lineGroupUnreadCount: 1, tenantUnreadCount: 3 }),
    getLessThanSquenceMessages: (v) => ok(messagesOf(v.request)),
    getMoreThanSquenceMessages: (v) => ok(messagesOf(v.request)),
    getBetweenSquenceMessages: (v) => ok(messagesOf(v.request)),
    RoomsMessageBatch: (v) => ok((v.request?.roomIds ?? []).map((roomId) => ({ roomId, ...messagesOf({ roomId }) }))[0] ?? null),
    SendMessage: (v) => ok(sent(v.request)),
    ReplyMessage: (v) => ok(sent(v.request)),
    ServiceNumberContactList: () => ok(page(customers)),
    ServiceNumberContact24HList: () => ok(page(customers)),
    ServiceNumberContactInteractionList: () => ok(page(customers)),
    ServiceNumberContactTotalCount: () => ok({ totalCount: customers.length }),
    LabelList: () => ok(page([{ id: 'label-1', name: 'VIP', description: '', color: '#F5A623', status: 'Enable',
      sourceType: 'Custom', type: 'Normal', tenantId: DEMO.tenantId, serviceNumberId: DEMO.serviceNumberId,
      createTime: minutes(1000), updateTime: minutes(1000) }])),
    FavoriteList: () => ok(page([])),
    LabelObjectList: () => ok(page([])),
    VipLabelObjectList: () => ok(page([])),
    GetTodoList: () => ok(page(todos)),
    BusinessList: () => ok(page(tasks)),
    CheckVersion: () => ok({ version: '1.0.4', upgradeKind: 'None', description: '', bundleId: '', fileId: '' }),
    StickerPackageList: () => ok({ items: [] }),
  };
  return { handlers };
}
