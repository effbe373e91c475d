// The workspace behind the operations: lists by cursor and by page, tombstones, writes that later lists show,
// the second team and account, room-scoped events, customers writing in, the pushes the service sends with real
// socket.io clients, the push helpers of the control API, and the reset.
import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, test } from 'node:test';
import { startFakeBackend } from '../lib/app.mjs';
import { client, DEMO_TENANT, eventually, once, openSocket } from './support.mjs';

let backend;
let api;
const sockets = [];

before(async () => {
  backend = await startFakeBackend({ port: 0 });
  api = client(backend);
});
beforeEach(async () => {
  await api.control('reset');
  for (const [token, accountId] of [['tok-demo', 'acc-demo-1'], ['tok-colleague', 'acc-demo-2']]) await api.control('tokens', { token, accountId });
});
afterEach(() => sockets.splice(0).forEach((socket) => socket.close()));
after(() => backend.close());

const ROOM = '{ id status unreadCount lastSequence updateTime tenantId }';
const DOCS = {
  EndRoomList: `query EndRoomList($request: RoomListRequest!) { endRoomList(request: $request) { success data { refreshTime hasNextPage items ${ROOM} } } }`,
  LineGroupList: `query LineGroupList($request: RoomListRequest!) { lineGroupList(request: $request) { success data { refreshTime hasNextPage items ${ROOM} } } }`,
  WeightSyncRoomList: `query WeightSyncRoomList($request: WeightSyncRequest!) { weightSyncRoomList(request: $request) { success data { weight hasNextPage totalCount items ${ROOM} } } }`,
  Messages: 'query getLessThanSquenceMessages($request: MessageRequest) { getLessThanSquenceMessages(request: $request) { success data { hasNextPage items { id sequence } } } }',
  SendMessage: 'mutation SendMessage($request: SendMessageRequest!) { sendMessage(request: $request) { success msg code data { id sequence roomId } } }',
  AgentStop: 'mutation AgentStop($request: AgentStopRequest!) { agentStop(request: $request) { success msg data } }',
  BusinessList: 'query BusinessList($request: BusinessListRequest) { businessList(request: $request) { success data { refreshTime hasNextPage items { id status businessName } } } }',
  DeleteBusiness: 'mutation DeleteBusiness($deleteBusinessId: String!) { deleteBusiness(id: $deleteBusinessId) { success code msg data } }',
  ServiceRooms: `query WeightSyncRoomList($request: WeightSyncRequest!) { weightSyncRoomList(request: $request) { success data { items { id type ownerId contactInfo { id } } } } }`,
  RobotOwners: `query RobotRoomList($request: RoomListRequest!) { robotRoomList(request: $request) { success data { items { id type ownerId contactInfo { id } } } } }`,
  RoomOwner: 'query RoomItem($request: RoomItemRequest!) { roomItem(request: $request) { success data { id ownerId contactInfo { id } } } }',
  RetractMessage: 'mutation RetractMessage($request: RetractMessageRequest!) { retractMessage(request: $request) { success msg code data } }',
  RoomLast: 'query RoomItem($request: RoomItemRequest!) { roomItem(request: $request) { success data { id lastMessage { type content senderId } } } }',
  TenantRelations: 'query TenantRelations { tenantRelations { success msg data { id name } } }',
  RelationAccounts: 'query TenantRelations { tenantRelations { success msg data { id accountId } } }',
  IdentityList: 'query IdentityList($request: IdentityListRequest!) { identityList(request: $request) { success msg data { id name type serviceNumberId } } }',
  RelationCounts: 'query TenantRelations { tenantRelations { success msg data { id unreadCount } } }',
  CreateInvitation: 'query CreateInvitation($request: CreateInvitationRequest!) { createInvitation(request: $request) { success msg data { code } } }',
  VerifyInvitationCode: 'query VerifyInvitationCode($request: VerifyInvitationCodeRequest!) { verifyInvitationCode(request: $request) { success msg code data { code tenantId tenantName } } }',
  NuboListOne: 'query NuboListOne($supportDevice: NuboSupportDevice) { nuboListOne(supportDevice: $supportDevice) { success data { id supportDevice displayType displayLocation roomType endPointUrl preventDefaultClose } } }',
  MemberList: 'query MemberList($request: MemberListRequest!) { memberList(request: $request) { success msg data { hasNextPage items { memberId roomId } } } }',
  CreateTodo: 'mutation CreateTodo($request: CreateTodoRequest!) { createTodo(request: $request) { success data { id title status } } }',
};

/** Runs a document as an account (and team, when given); gives the root field's envelope. */
async function op(name, variables, { token = 'tok-demo', tenantId } = {}) {
  const headers = { satoken: token, ...(tenantId ? { 'x-tenant-id': tenantId } : {}) };
  const { status, body } = await api.post('/graphql', { query: DOCS[name], operationName: DOCS[name].match(/^(?:query|mutation) (\w+)/)[1], variables }, headers);
  assert.equal(status, 200, JSON.stringify(body));
  return Object.values(body.data)[0];
}

/** A socket logged in as the account in the team; resolves once the server accepted the login. */
async function loggedInSocket({ key = 'online-demo-1', tokenId = 'tok-demo', tenantId = DEMO_TENANT } = {}) {
  const socket = openSocket(backend, { key });
  sockets.push(socket);
  const received = [];
  socket.on('message', (data, ack) => {
    received.push(data);
    ack?.({ name: data?.name, ack: true, action: 'received' });
  });
  socket.once('connect', () => socket.emit('auth:login', { tokenId, tenantId, deviceId: 'device-1' }));
  await once(socket, 'auth:ok');
  return { socket, received };
}

test('a room list walks its cursor: small pages cover every room once, then only later changes come', async () => {
  const seen = [];
  let cursor = 0;
  let pages = 0;
  for (let more = true; more; pages++) {
    const { data } = await op('EndRoomList', { request: { pageSize: 1, refreshTime: cursor } });
    seen.push(...data.items.map((r) => r.id));
    assert.ok(data.refreshTime > cursor, 'the cursor rises with every page');
    cursor = data.refreshTime;
    more = data.hasNextPage;
  }
  assert.deepEqual(seen.sort(), ['room-svc-2', 'room-svc-3']);
  assert.equal(pages, 2);
  const quiet = await op('EndRoomList', { request: { pageSize: 15, refreshTime: cursor } });
  assert.deepEqual([quiet.data.items, quiet.data.hasNextPage, quiet.data.refreshTime], [[], false, cursor]);

  const sent = await op('SendMessage', { request: { roomId: 'room-svc-3', type: 'Text', content: { text: '好的' } } });
  assert.deepEqual([sent.data.sequence, sent.data.roomId], [4, 'room-svc-3']);
  const changed = await op('EndRoomList', { request: { pageSize: 15, refreshTime: cursor } });
  assert.deepEqual(changed.data.items.map((r) => [r.id, r.lastSequence]), [['room-svc-3', 4]]);
  assert.ok(changed.data.refreshTime > cursor);
});

test('a first fetch leaves tombstones out; a fetch from a cursor brings them', async () => {
  const before = await op('BusinessList', { request: { pageSize: 50 } });
  assert.deepEqual(before.data.items.map((t) => t.id), ['room-task-1']);
  const deleted = await op('DeleteBusiness', { deleteBusinessId: 'room-task-1' });
  assert.equal(deleted.success, true);
  const again = await op('DeleteBusiness', { deleteBusinessId: 'room-task-1' });
  assert.deepEqual([again.success, again.code], [false, 'ALREADY_DELETED']);
  const full = await op('BusinessList', { request: { pageSize: 50 } });
  assert.deepEqual(full.data.items, []);
  const since = await op('BusinessList', { request: { pageSize: 50, refreshTime: before.data.refreshTime } });
  assert.deepEqual(since.data.items.map((t) => [t.id, t.status]), [['room-task-1', 'Delete']]);
});

test('members of several rooms in one request, each naming its room; at most 100 rooms a request', async () => {
  const one = async (roomId) => (await op('MemberList', { request: { roomId } })).data.items;
  const rooms = ['room-task-1', 'room-team-1', 'room-unknown'];
  const batched = await op('MemberList', { request: { roomIds: rooms } });
  assert.equal(batched.data.hasNextPage, false);
  const expected = (await Promise.all(rooms.map(one))).flat();
  assert.ok(expected.length > 1);
  assert.deepEqual(batched.data.items, expected);
  for (const roomIds of [[], Array.from({ length: 101 }, (_, i) => `room-${i}`), [7]]) {
    const refused = await op('MemberList', { request: { roomIds } });
    assert.equal(refused.success, false, JSON.stringify(roomIds).slice(0, 40));
  }
});

test('messages page by sequence: below the given one, newest page first, oldest message first in it', async () => {
  const newest = await op('Messages', { request: { roomId: 'room-svc-1', pageSize: 2 } });
  assert.deepEqual([newest.data.items.map((m) => m.sequence), newest.data.hasNextPage], [[2, 3], true]);
  const older = await op('Messages', { request: { roomId: 'room-svc-1', pageSize: 2, sequence: 2 } });
  assert.deepEqual([older.data.items.map((m) => m.sequence), older.data.hasNextPage], [[1], false]);
});

test('the second team: its own lists under x-tenant-id, its LINE group shared with the first team, and no entry for an outsider', async () => {
  const relations = await op('TenantRelations', {});
  assert.deepEqual(relations.data.map((r) => r.id), ['tenant-demo-1', 'tenant-demo-2']);
  const rooms = await op('WeightSyncRoomList', { request: { pageSize: 50 } }, { tenantId: 'tenant-demo-2' });
  assert.deepEqual(rooms.data.items.map((r) => r.id), ['room-svc-21']);
  const groups = await op('LineGroupList', { request: { pageSize: 50 } });
  assert.deepEqual(groups.data.items.map((r) => [r.id, r.tenantId]).sort(), [['room-line-group-1', 'tenant-demo-1'], ['room-line-group-2', 'tenant-demo-2'], ['room-line-group-3', null]]);
  const outsider = await op('TenantRelations', {}, { token: 'tok-colleague', tenantId: 'tenant-demo-2' });
  assert.deepEqual([outsider.success, outsider.msg], [false, '不是此團隊的成員']);
});

test("a relation carries the owner's own account, and a member's account in that team (the employee), so a secretary is told from the owner", async () => {
  const owner = await op('RelationAccounts', {});
  assert.deepEqual(owner.data.map((r) => [r.id, r.accountId]), [['tenant-demo-1', 'acc-demo-1'], ['tenant-demo-2', 'acc-demo-1']]);
  const member = await op('RelationAccounts', {}, { token: 'tok-colleague' });
  assert.deepEqual(member.data.map((r) => [r.id, r.accountId]), [['tenant-demo-1', 'emp-demo-2']]);
});

test("the identities control replaces a service number's identities, and refuses what it cannot store", async () => {
  const identities = [{ id: 'ident-boss', name: '示範商務', type: 'Boss' }, { id: 'ident-asst', name: '小助理', type: 'Assistant' }];
  assert.equal((await api.control('identities', { tenantId: DEMO_TENANT, serviceNumberId: 'sn-demo-1', identities })).status, 200);
  const listed = await op('IdentityList', { request: { serviceNumberId: 'sn-demo-1' } });
  assert.deepEqual(listed.data.map((i) => [i.id, i.name, i.type, i.serviceNumberId]), [['ident-boss', '示範商務', 'Boss', 'sn-demo-1'], ['ident-asst', '小助理', 'Assistant', 'sn-demo-1']]);
  for (const bad of [{ tenantId: DEMO_TENANT, serviceNumberId: 'sn-none', identities }, { tenantId: DEMO_TENANT, serviceNumberId: 'sn-demo-1', identities: [{ id: '', name: 'x', type: 'Boss' }] }]) {
    assert.equal((await api.control('identities', bad)).status, 400);
  }
});

test('a customer writing in: stored, the room raised, the team told over the socket and the joined room told too', async () => {
  const { socket, received } = await loggedInSocket();
  const colleague = await loggedInSocket({ key: 'online-acc-demo-2', tokenId: 'tok-colleague' });
  socket.emit('chat:room:join', { roomId: 'room-svc-3' });
  await once(socket, 'chat:room:joined');
  const roomEvents = [];
  socket.on('chat:message', (payload) => roomEvents.push(payload));

  const { body } = await api.control('customer-writes', { roomId: 'room-svc-3', text: '請問到貨了嗎？' });
  assert.equal(body.message.sequence, 4);
  assert.equal(body.room.unreadCount, 1);
  for (const inbox of [received, colleague.received]) {
    const envelope = await eventually(() => inbox.find((e) => e.code === 'Message' && e.event === 'Create'), 'a Create envelope');
    assert.deepEqual([envelope.name, envelope.tenantId, envelope.sequence, envelope.content.roomId], ['Kova.Message', DEMO_TENANT, 4, 'room-svc-3']);
    assert.equal(envelope.content.unread.roomUnreadCount, 1);
    assert.equal(JSON.parse(envelope.content.message.content).text, '請問到貨了嗎？');
  }
  const event = await eventually(() => roomEvents[0], 'chat:message to the joined room');
  assert.deepEqual([event.roomId, event.serverMsgId, event.message.sourceType], ['room-svc-3', body.message.id, 'Customer']);
  const page = await op('Messages', { request: { roomId: 'room-svc-3' } });
  assert.equal(page.data.items.at(-1).id, body.message.id);
});

test('a new customer on a channel gets a contact and a new case; an image arrives as an image message', async () => {
  const { body } = await api.control('customer-writes', { channel: 'facebook', customerName: '新客人', image: { fileId: 'f-1', url: 'https://cdn.example/p.png', width: 10, height: 10 } });
  assert.deepEqual([body.contact.channel, body.room.status, body.room.unreadCount, body.message.type], ['Facebook', 'new_case', 1, 'Image']);
  const rooms = await op('WeightSyncRoomList', { request: { pageSize: 50 } });
  assert.ok(rooms.data.items.some((r) => r.id === body.room.id));
  const refused = await api.control('customer-writes', { channel: 'fax', text: 'x' });
  assert.equal(refused.status, 400);
});

test('a service room is owned by its customer, in every list and room answer, also a new customer\'s room', async () => {
  const { body } = await api.control('customer-writes', { channel: 'line', customerName: '新客人', text: '你好' });
  const listed = [
    ...(await op('ServiceRooms', { request: { pageSize: 50 } })).data.items,
    ...(await op('RobotOwners', { request: { refreshTime: 0, pageSize: 50 } })).data.items,
  ];
  assert.ok(listed.some((r) => r.id === body.room.id) && listed.some((r) => r.id === 'room-svc-4'));
  for (const room of listed) assert.equal(room.ownerId, room.contactInfo.id, room.id);
  for (const roomId of ['room-svc-1', body.room.id]) {
    const detail = (await op('RoomOwner', { request: { roomId } })).data;
    assert.equal(detail.ownerId, detail.contactInfo.id, roomId);
  }
  assert.equal(body.room.ownerId, body.contact.id);
});

test('a recalled last message is the room\'s last message as recalled; recalling an older one leaves the last message', async () => {
  const sent = (await op('SendMessage', { request: { roomId: 'room-svc-2', type: 'Text', content: JSON.stringify({ text: '說錯了' }) } })).data;
  const older = await op('SendMessage', { request: { roomId: 'room-svc-2', type: 'Text', content: JSON.stringify({ text: '這則留著' }) } });
  assert.equal((await op('RetractMessage', { request: { roomId: 'room-svc-2', messageId: sent.id } })).success, true);
  let last = (await op('RoomLast', { request: { roomId: 'room-svc-2' } })).data.lastMessage;
  assert.equal(JSON.parse(last.content).text, '這則留著');
  assert.equal((await op('RetractMessage', { request: { roomId: 'room-svc-2', messageId: older.data.id } })).success, true);
  last = (await op('RoomLast', { request: { roomId: 'room-svc-2' } })).data.lastMessage;
  assert.deepEqual([last.type, JSON.parse(last.content).event, JSON.parse(last.content).retractMessageId], ['Event', 'MessageRetract', older.data.id]);
});

test('a customer sends a file whose bytes the backend keeps, and a video that names only an address', async () => {
  const { body: file } = await api.control('customer-writes', { roomId: 'room-svc-3', file: { name: 'report.pdf', mimeType: 'application/pdf', data: Buffer.from('%PDF-1.4').toString('base64') } });
  const content = JSON.parse(file.message.content);
  assert.deepEqual([file.message.type, content.name, content.mimeType], ['File', 'report.pdf', 'application/pdf']);
  const served = await fetch(`${backend.url}/files/${encodeURIComponent(content.fileId)}`);
  assert.equal(await served.text(), '%PDF-1.4');
  const { body: video } = await api.control('customer-writes', { roomId: 'room-svc-3', video: { name: 'clip.mp4', url: '/an/absolute/path' } });
  assert.deepEqual([video.message.type, JSON.parse(video.message.content).url, JSON.parse(video.message.content).fileId], ['Video', '/an/absolute/path', '']);
});

test('a new message tells each account its badge: the unread messages of all its teams, as its team list counts them', async () => {
  const agent = await loggedInSocket();
  const colleague = await loggedInSocket({ key: 'online-acc-demo-2', tokenId: 'tok-colleague' });
  const { body } = await api.control('customer-writes', { roomId: 'room-svc-3', text: '還在嗎？' });
  const badgeOf = async (inbox) => (await eventually(() => inbox.find((e) => e.event === 'Create' && e.content.message.id === body.message.id), 'the Create')).content.unread.badgeUnreadCount;
  for (const [inbox, token] of [[agent.received, 'tok-demo'], [colleague.received, 'tok-colleague']]) {
    const relations = (await op('RelationCounts', {}, { token })).data;
    assert.equal(await badgeOf(inbox), relations.reduce((n, r) => n + r.unreadCount, 0), token);
  }
  // The agent belongs to both teams, the colleague to the first only: their badges differ by the second team's count.
  const second = (await op('RelationCounts', {})).data.find((r) => r.id === 'tenant-demo-2').unreadCount;
  assert.ok(second > 0);
  assert.equal(await badgeOf(agent.received), (await badgeOf(colleague.received)) + second);
});

test('a finished conversation leaves the weighted list and its total, and becomes a new case when the customer writes again', async () => {
  const weighted = async () => (await op('WeightSyncRoomList', { request: { pageSize: 50 } })).data;
  const before = await weighted();
  assert.ok(before.items.some((r) => r.id === 'room-svc-2'));
  const stop = await op('AgentStop', { request: { roomId: 'room-svc-2' } });
  assert.equal(stop.success, true);
  const after = await weighted();
  assert.deepEqual([after.items.some((r) => r.id === 'room-svc-2'), after.totalCount], [false, before.totalCount - 1]);
  const { body } = await api.control('customer-writes', { contactId: 'contact-2', text: '還有一個問題' });
  assert.deepEqual([body.room.status, body.room.sessionStatus, body.room.agentId], ['new_case', 'DistributeActive', '']);
});

test('a colleague writing in the team room raises its unread count', async () => {
  const { body } = await api.control('colleague-writes', { tenantId: DEMO_TENANT, roomId: 'room-team-1', accountId: 'acc-demo-2', text: '下午開會' });
  assert.deepEqual([body.room.unreadCount, body.message.sourceType, JSON.parse(body.message.content).text], [1, 'User', '下午開會']);
  const held = await api.get(`/__control/workspace?tenantId=${DEMO_TENANT}&roomId=room-team-1`);
  assert.deepEqual([held.room.unreadCount, held.messages.at(-1).id], [1, body.message.id]);
  const refused = await api.control('colleague-writes', { tenantId: DEMO_TENANT, roomId: 'room-team-1', accountId: 'nobody', text: 'x' });
  assert.equal(refused.status, 400);
});

test('a message written earlier keeps its time while the room changes now', async () => {
  const before = Date.now();
  const { body } = await api.control('colleague-writes', { tenantId: DEMO_TENANT, roomId: 'room-team-1', accountId: 'acc-demo-1', text: '早先的話', minutesAgo: 6 });
  assert.ok(body.message.sendTime <= before - 6 * 60_000 + 1000 && body.message.sendTime >= before - 6 * 60_000 - 1000, `sent about six minutes ago: ${body.message.sendTime}`);
  assert.ok(body.room.updateTime >= before, 'the room changed now, so cursors see it');
});

test('labels made by the team elsewhere join the service number, and only a known team and service number take them', async () => {
  const { body } = await api.control('labels', { tenantId: DEMO_TENANT, serviceNumberId: 'sn-demo-1', names: ['回購客', ' 老客戶 '] });
  assert.deepEqual(body.labels.map((l) => [l.name, l.serviceNumberId, l.status]), [['回購客', 'sn-demo-1', 'Enable'], ['老客戶', 'sn-demo-1', 'Enable']]);
  const held = await api.get(`/__control/workspace?tenantId=${DEMO_TENANT}&kind=labels`);
  assert.ok(body.labels.every((l) => held[l.id]?.name === l.name));
  for (const bad of [{ tenantId: DEMO_TENANT, serviceNumberId: 'sn-demo-2', names: ['x'] }, { tenantId: DEMO_TENANT, serviceNumberId: 'sn-demo-1', names: ['  '] }]) {
    assert.equal((await api.control('labels', bad)).status, 400);
  }
});

test('a colleague taking a room over is pushed as a session notice', async () => {
  const { received } = await loggedInSocket();
  const { body } = await api.control('takeover', { tenantId: DEMO_TENANT, roomId: 'room-svc-2', accountId: 'acc-demo-2' });
  assert.equal(body.room.agentId, 'acc-demo-2');
  const notice = await eventually(() => received.find((e) => e.code === 'Session'), 'a Session notice');
  assert.deepEqual([notice.name, notice.event, notice.content.acceptorId, notice.content.acceptorName], ['Kova.Notice', 'SessionMakeTransfer', 'acc-demo-2', '王同事']);
});

test('writes push what the service would: a memo to its owner only', async () => {
  const mine = await loggedInSocket();
  const colleague = await loggedInSocket({ key: 'online-acc-demo-2', tokenId: 'tok-colleague' });
  const created = await op('CreateTodo', { request: { title: '明早回電' } });
  const notice = await eventually(() => mine.received.find((e) => e.code === 'ToDo'), 'a ToDo notice');
  assert.deepEqual([notice.event, notice.content.data.id, notice.content.data.title], ['Add', created.data.id, '明早回電']);
  const quiet = await op('CreateTodo', { request: { title: 'x' } }, { token: 'tok-colleague' });
  assert.equal(quiet.success, true);
  await eventually(() => colleague.received.some((e) => e.code === 'ToDo'), "the colleague's own memo notice");
  assert.equal(colleague.received.filter((e) => e.code === 'ToDo').length, 1);
});

const PUSHES = [
  ['message-retract', { roomId: 'room-svc-2', messageId: 'room-svc-2-msg-2', retractorId: 'acc-demo-1' }, ['Kova.Message', 'Message', 'Retract']],
  ['read', { roomId: 'room-svc-2', memberId: 'emp-demo-1', lastReadSequence: 3 }, ['Kova.Notice', 'Message', 'Read']],
  ['received', { roomId: 'room-svc-2', memberId: 'emp-demo-1', lastReceivedSequence: 3 }, ['Kova.Notice', 'Message', 'Received']],
  ['session', { roomId: 'room-svc-1', status: 'RobotActive' }, ['Kova.Notice', 'Session', 'RobotActive']],
  ['dismiss', { roomId: 'room-line-group-1' }, ['Kova.Notice', 'Room', 'Dismiss']],
  ['merge', { sourceRoomIds: ['room-svc-3'], sourceToTargetRoomIds: { 'room-svc-3': 'room-svc-2' } }, ['Kova.Notice', 'Contact', 'Merge']],
  ['favorite', { event: 'Remove', objectId: 'contact-1', ownerId: 'acc-demo-1', serviceNumberId: 'sn-demo-1' }, ['Kova.Notice', 'Favorite', 'Remove']],
  ['label-object', { event: 'VIPUnBind', labelObject: { id: 'v1', objectId: 'contact-1' } }, ['Kova.Notice', 'LabelObject', 'VIPUnBind']],
  ['employee', { event: 'Delete', accountId: 'acc-demo-2', employeeId: 'emp-demo-2' }, ['Kova.Notice', 'Employee', 'Delete']],
  ['service-member', { event: 'Exit', serviceNumberId: 'sn-demo-1', memberId: 'emp-demo-2' }, ['Kova.Notice', 'ServiceMember', 'Exit']],
  ['tenant-delete', { employeeIds: ['emp-demo-1'] }, ['Kova.Notice', 'Tenant', 'Delete']],
  ['todo', { event: 'Complete', todo: { id: 'todo-1', title: 't', status: 'Done' } }, ['Kova.Notice', 'ToDo', 'Complete']],
  ['ai-assist', { roomId: 'room-svc-2', suggestion: { id: 'ai-2', content: '{"text":"建議"}' } }, ['Kova.Notice', 'AIAssist', 'AIMessage']],
  ['consult', { roomId: 'room-svc-2', consultId: 'c-1', message: { id: 'cm-1' } }, ['Kova.Notice', 'Consult', 'RobotMessage']],
];

test('the push helpers send every envelope kind the client reads, acknowledged by the client', async () => {
  const { received } = await loggedInSocket();
  for (const [kind, fields, [name, code, event]] of PUSHES) {
    const { body } = await api.control('push-kind', { kind, tenantId: DEMO_TENANT, ...fields, to: 'acc-demo-1' });
    assert.deepEqual([body.envelope.name, body.envelope.code, body.envelope.event, body.envelope.tenantId], [name, code, event, DEMO_TENANT], kind);
    assert.equal(body.reports[0].acknowledged, true, kind);
  }
  assert.equal(received.length, PUSHES.length);
  const unknown = await api.control('push-kind', { kind: 'weather' });
  assert.equal(unknown.status, 400);
});

test('a message-create push without a socket waits in the offline queue', async () => {
  const message = { id: 'm-x', roomId: 'room-svc-1', sequence: 9, type: 'Text', content: '{"text":"hi"}' };
  const { body } = await api.control('push-kind', { kind: 'message-create', tenantId: DEMO_TENANT, to: 'acc-demo-1', message, ackTimeoutMs: 50 });
  assert.equal(body.reports[0].queuedItem.sequence, 9);
});

test('joining a room needs a login and a room the team sees', async () => {
  const stranger = openSocket(backend, {});
  sockets.push(stranger);
  await once(stranger, 'connect');
  stranger.emit('chat:room:join', { roomId: 'room-svc-1' });
  assert.deepEqual((await once(stranger, 'chat:room:error'))[0], { roomId: 'room-svc-1', reason: 'not logged in' });
  const { socket } = await loggedInSocket();
  socket.emit('chat:room:join', { roomId: 'room-svc-21' });
  assert.equal((await once(socket, 'chat:room:error'))[0].reason, 'room not visible');
  socket.emit('chat:room:join', { roomId: 'room-line-group-2' });
  assert.deepEqual((await once(socket, 'chat:room:joined'))[0], { roomId: 'room-line-group-2' });
});

test('reset restores the seeded workspace, messages included', async () => {
  await op('SendMessage', { request: { roomId: 'room-svc-1', type: 'Text', content: { text: 'x' } } });
  await api.control('customer-writes', { channel: 'line', text: 'new' });
  await api.control('reset');
  await api.control('tokens', { token: 'tok-demo', accountId: 'acc-demo-1' });
  const page = await op('Messages', { request: { roomId: 'room-svc-1' } });
  assert.deepEqual(page.data.items.map((m) => m.sequence), [1, 2, 3]);
  const summary = await api.get('/__control/workspace');
  assert.equal(summary.tenants[DEMO_TENANT].rooms, 11);
});

test('an envelope failure set through the control API answers once, then the workspace answers again', async () => {
  await api.control('fault', { match: { operationName: 'TenantRelations' }, envelope: { success: false, msg: 'token expired', code: 'TOKEN_EXPIRED', status: 401 }, times: 1 });
  assert.deepEqual((await op('TenantRelations', {})).success, false);
  assert.deepEqual((await op('TenantRelations', {})).success, true);
});

test('an account removed from a team leaves its relations, and the account hears it even while offline', async () => {
  const { body } = await api.control('remove-employee', { tenantId: DEMO_TENANT, accountId: 'acc-demo-1' });
  assert.deepEqual([body.envelope.code, body.envelope.event, body.envelope.content.employeeId], ['Employee', 'Delete', 'emp-demo-1']);
  const relations = await op('TenantRelations', {}, { tenantId: 'tenant-demo-2' });
  assert.deepEqual(relations.data.map((t) => t.id), ['tenant-demo-2']);
  const refused = await op('TenantRelations', {}, { tenantId: DEMO_TENANT });
  assert.deepEqual([refused.success, refused.msg], [false, '不是此團隊的成員']);
  const queued = await api.get('/__control/offline?accountId=acc-demo-1');
  assert.deepEqual(queued.map((item) => JSON.parse(item.data).code), ['Employee']);
  assert.equal((await api.control('remove-employee', { tenantId: DEMO_TENANT, accountId: 'acc-demo-1' })).status, 400);
});

test('verifying a team invitation joins the account to the team, once; an unknown code is refused', async () => {
  const invitation = (await op('CreateInvitation', { request: { type: 'JoinTenant' } }, { tenantId: 'tenant-demo-2' })).data;
  const teamsOf = async (token) => (await op('TenantRelations', {}, { token })).data.map((t) => t.id);
  assert.deepEqual(await teamsOf('tok-colleague'), [DEMO_TENANT]);
  for (let i = 0; i < 2; i++) {
    const answer = await op('VerifyInvitationCode', { request: { code: ` ${invitation.code} ` } }, { token: 'tok-colleague' });
    assert.deepEqual([answer.success, answer.data.tenantId], [true, 'tenant-demo-2']);
  }
  assert.deepEqual(await teamsOf('tok-colleague'), [DEMO_TENANT, 'tenant-demo-2']);
  const refused = await op('VerifyInvitationCode', { request: { code: 'NOPE' } }, { token: 'tok-colleague' });
  assert.deepEqual([refused.success, refused.code], [false, 'INVITATION_NOT_FOUND']);
});

test('ending a service binds the chosen labels (a new name creates its label), unbinds the dropped ones, and keeps the note and reminder', async () => {
  const read = async (kind) => Object.values(await api.get(`/__control/workspace?tenantId=${DEMO_TENANT}&kind=${kind}`));
  const vip = (await read('labels')).find((l) => !l.hidden && l.status !== 'Delete');
  const stop = await op('AgentStop', {
    request: {
      roomId: 'room-svc-2', contactId: 'contact-2', contactDescription: { description: '喜歡早上聯絡' },
      labelOperations: { serviceNumberId: vip.serviceNumberId, oldBindLabels: [], currentBindLabels: [{ labelName: vip.name, labelId: vip.id }, { labelName: '回訪名單' }] },
      todo: { title: '下週回訪', remindTime: 123 },
    },
  });
  assert.equal(stop.success, true, stop.msg);
  const labels = await read('labels');
  const created = labels.find((l) => l.name === '回訪名單');
  const bound = (await read('labelObjects')).filter((b) => b.objectId === 'contact-2' && b.status === 'Enable').map((b) => b.labelId).sort();
  assert.deepEqual(bound, [vip.id, created.id].sort());
  assert.equal((await read('contacts')).find((c) => c.id === 'contact-2').description, '喜歡早上聯絡');
  assert.ok((await read('todos')).some((t) => t.title === '下週回訪' && t.roomId === 'room-svc-2' && t.remindTime === 123));
});

test('a fault can name request fields, so one of several sends fails', async () => {
  await api.control('fault', { match: { operationName: 'SendMessage', variables: { request: { roomId: 'room-svc-2' } } }, envelope: { success: false, msg: 'down' }, times: 1 });
  const ok1 = await op('SendMessage', { request: { roomId: 'room-svc-1', type: 'Text', content: '{"text":"a"}' } });
  assert.equal(ok1.success, true);
  assert.equal((await op('SendMessage', { request: { roomId: 'room-svc-2', type: 'Text', content: '{"text":"b"}' } })).success, false);
  assert.equal((await op('SendMessage', { request: { roomId: 'room-svc-2', type: 'Text', content: '{"text":"c"}' } })).success, true);
});

test('a merged room refuses new messages with ROOM_MERGED and names its target; the team hears the merge only when told', async () => {
  const send = (roomId, text) => op('SendMessage', { request: { roomId, type: 'Text', content: JSON.stringify({ text }) } });
  const { received } = await loggedInSocket();
  const merged = await api.control('merge-room', { tenantId: DEMO_TENANT, sourceRoomId: 'room-svc-3', targetRoomId: 'room-svc-2' });
  assert.equal(merged.status, 200);
  const refused = await send('room-svc-3', '還在嗎');
  assert.deepEqual([refused.success, refused.code, refused.data], [false, 'ROOM_MERGED', null]);
  assert.equal((await send('room-svc-2', '在的')).success, true, 'the target still takes messages');
  const stored = await api.get(`/__control/workspace?tenantId=${DEMO_TENANT}&roomId=room-svc-3`);
  assert.equal(stored.room.mergeTargetRoomId, 'room-svc-2');
  assert.ok(!stored.messages.some((m) => JSON.stringify(m.content).includes('還在嗎')), 'nothing stored in the source');
  assert.ok(!received.some((e) => e.code === 'Contact'), 'no notice without notify');

  await api.control('merge-room', { tenantId: DEMO_TENANT, sourceRoomId: 'room-svc-1', targetRoomId: 'room-svc-2', notify: true });
  const notice = await eventually(() => received.find((e) => e.code === 'Contact' && e.event === 'Merge'), 'the merge notice');
  assert.deepEqual(notice.content.affectedIds, { sourceRoomIds: ['room-svc-1'], sourceToTargetRoomIds: { 'room-svc-1': 'room-svc-2' } });

  for (const body of [{ tenantId: DEMO_TENANT, sourceRoomId: 'room-svc-2', targetRoomId: 'room-svc-2' }, { tenantId: DEMO_TENANT, sourceRoomId: 'room-nope', targetRoomId: 'room-svc-2' }, { sourceRoomId: 'room-svc-2', targetRoomId: 'room-svc-1' }]) {
    assert.equal((await api.control('merge-room', body)).status, 400, JSON.stringify(body));
  }
});

test('the mini-app catalogue answers the team\'s desktop apps, the desktop\'s own pages by their path, those it serves at its own address and under the loopback name, which keep their close, and no phone app', async () => {
  const desktop = await op('NuboListOne', { supportDevice: 'Desktop' });
  assert.deepEqual(desktop.data[0], {
    id: 'nubo-customer-card', supportDevice: 'Desktop', displayType: 'room', displayLocation: 'Toolbar', roomType: ['Services'], endPointUrl: '/nubo/customer-card.html',
    preventDefaultClose: false,
  });
  const addressOf = (id) => desktop.data.find((app) => app.id === id).endPointUrl;
  assert.equal(addressOf('nubo-embed-card'), `${backend.url}/nubo/customer-card.html?embed=1`);
  assert.equal(addressOf('nubo-native-notes'), `http://localhost:${new URL(backend.url).port}/nubo/playground.html?panel=native`);
  // Each address answers its page.
  for (const id of ['nubo-embed-card', 'nubo-native-notes']) assert.equal((await fetch(addressOf(id))).status, 200, id);
  // The SDK playground keeps its close for itself, so closing it asks the page first.
  assert.deepEqual(desktop.data.filter((app) => app.preventDefaultClose).map((app) => app.id), ['nubo-sdk-playground']);
  assert.deepEqual([...new Set(desktop.data.map((app) => app.displayType))].sort(), ['Embed', 'Popup', 'frame', 'room']);
  assert.ok(desktop.data.every((app) => app.supportDevice === 'Desktop'));
  assert.deepEqual((await op('NuboListOne', { supportDevice: 'Mobile' })).data.map((app) => app.id), ['nubo-mobile-only']);
});

test('the backend serves the demonstration mini-app and its SDK, and nothing else under their folder', async () => {
  const page = await fetch(`${backend.url}/nubo/customer-card.html`);
  assert.equal(page.headers.get('content-type'), 'text/html; charset=utf-8');
  assert.match(await page.text(), /<script src="\/nubo\/nubo.js"><\/script>/);
  assert.match(await (await fetch(`${backend.url}/nubo/nubo.js`)).text(), /window\.NuboJS = NuboJS/);
  for (const path of ['/nubo/../package.json', '/nubo/%2e%2e/package.json', '/nubo/missing.js']) assert.equal((await fetch(backend.url + path)).status, 404, path);
});
