// The AI helpers of a service room and the assistants of a group: suggestions by session, a consultation
// that answers through the socket, and assistants bound to and removed from a room, seen in its member list.
import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';
import { backendPerFile, DEMO_TENANT, eventually, once, openSocket } from './support.mjs';

const ctx = backendPerFile();
const sockets = [];
afterEach(() => sockets.splice(0).forEach((socket) => socket.close()));

const DOCS = {
  AiAssistMessages: 'query AiAssistMessages($request: AiAssistMessagesRequest!) { aiAssistMessages(request: $request) { success msg data { id content sendTime senderId senderName sessionId } } }',
  ConsultRobotStart: 'mutation ConsultRobotStart($request: ConsultRobotStartRequest!) { consultRobotStart(request: $request) { success msg data { id } } }',
  ConsultRobotMessages: 'query ConsultRobotMessages($request: ConsultRobotMessagesRequest!) { consultRobotMessages(request: $request) { success msg data { id messageId content sendTime senderId senderName sourceType roomId } } }',
  ConsultRobotSend: 'mutation ConsultRobotSend($request: ConsultRobotSendRequest!) { consultRobotSend(request: $request) { success msg data } }',
  BindAssistantToRoom: 'mutation BindAssistantToRoom($request: AssistantRoomMutationRequest!) { bindAssistantToRoom(request: $request) { code data msg status success timeCost } }',
  UnbindAssistantFromRoom: 'mutation UnbindAssistantFromRoom($request: AssistantRoomMutationRequest!) { unbindAssistantFromRoom(request: $request) { code data msg status success timeCost } }',
  MemberList: 'query MemberList($request: MemberListRequest!) { memberList(request: $request) { success data { items { memberId type status } } } }',
};

async function op(name, request) {
  const { status, body } = await ctx.api.post('/graphql', { query: DOCS[name], operationName: name, variables: { request } }, { satoken: 'tok-demo', 'x-tenant-id': DEMO_TENANT });
  assert.equal(status, 200, JSON.stringify(body));
  return Object.values(body.data)[0];
}

async function loggedInSocket() {
  await ctx.api.control('tokens', { token: 'tok-demo', accountId: 'acc-demo-1' });
  const socket = openSocket(ctx.backend, { key: 'online-demo-1' });
  sockets.push(socket);
  const received = [];
  socket.on('message', (data, ack) => {
    received.push(data);
    ack?.({ name: data?.name, ack: true, action: 'received' });
  });
  socket.once('connect', () => socket.emit('auth:login', { tokenId: 'tok-demo', tenantId: DEMO_TENANT, deviceId: 'device-1' }));
  await once(socket, 'auth:ok');
  return received;
}

test('suggestions are read by session; a new one is stored and pushed as an AIMessage notice', async () => {
  await ctx.api.control('tokens', { token: 'tok-demo', accountId: 'acc-demo-1' });
  assert.deepEqual((await op('AiAssistMessages', { sessionId: 'room-svc-2-session' })).data.map((s) => s.id), ['ai-1']);
  assert.deepEqual((await op('AiAssistMessages', { sessionId: 'another-session' })).data, []);
  const received = await loggedInSocket();
  const { body } = await ctx.api.control('ai-suggests', { tenantId: DEMO_TENANT, roomId: 'room-svc-2', id: 'ai-9', text: '可以提供訂單編號嗎？' });
  assert.equal(body.envelope.content.messageModel.messageId, 'ai-9');
  const pushed = await eventually(() => received.find((e) => e.code === 'AIAssist'), 'the suggestion notice');
  assert.deepEqual([pushed.event, pushed.content.sessionId], ['AIMessage', 'room-svc-2-session']);
  assert.deepEqual((await op('AiAssistMessages', { sessionId: 'room-svc-2-session' })).data.map((s) => s.id), ['ai-1', 'ai-9']);
});

test('a consultation keeps the question and the answer, and pushes the answer as a RobotMessage notice', async () => {
  const received = await loggedInSocket();
  const start = await op('ConsultRobotStart', { srcRoomId: 'room-svc-2' });
  assert.equal(start.success, true);
  const consultId = start.data.id;
  assert.equal((await op('ConsultRobotSend', { srcRoomId: 'room-svc-2', type: 'Text', content: { text: '客人問退貨流程' } })).success, true);
  const pushed = await eventually(() => received.find((e) => e.code === 'Consult'), 'the consult notice');
  assert.deepEqual([pushed.event, pushed.content.consultId], ['RobotMessage', consultId]);
  const messages = (await op('ConsultRobotMessages', { consultId })).data;
  assert.deepEqual(messages.map((m) => [m.sourceType, JSON.parse(m.content).text]), [['User', '客人問退貨流程'], ['Robot', '已收到問題：客人問退貨流程']]);
  assert.equal(messages[1].messageId, pushed.content.messageModel.messageId);
  // Without a consultation for the room the send is refused.
  const refused = await op('ConsultRobotSend', { srcRoomId: 'room-svc-1', type: 'Text', content: { text: '?' } });
  assert.equal(refused.success, false);
});

test('an assistant bound to a group shows in its members; removed, it stays as deleted; unknown ones are refused', async () => {
  await ctx.api.control('tokens', { token: 'tok-demo', accountId: 'acc-demo-1' });
  const assistants = async () => (await op('MemberList', { roomId: 'room-line-group-1' })).data.items.filter((m) => m.type === 'Assistant');
  assert.deepEqual(await assistants(), []);
  assert.equal((await op('BindAssistantToRoom', { roomId: 'room-line-group-1', assistantIds: ['asst-1'] })).success, true);
  assert.deepEqual(await assistants(), [{ memberId: 'asst-1', type: 'Assistant', status: 'Enable' }]);
  assert.equal((await op('UnbindAssistantFromRoom', { roomId: 'room-line-group-1', assistantIds: ['asst-1'] })).success, true);
  assert.deepEqual(await assistants(), [{ memberId: 'asst-1', type: 'Assistant', status: 'Deleted' }]);
  const again = await op('UnbindAssistantFromRoom', { roomId: 'room-line-group-1', assistantIds: ['asst-1'] });
  assert.deepEqual([again.success, again.msg], [false, '助手不在此聊天室']);
  assert.equal((await op('BindAssistantToRoom', { roomId: 'room-line-group-1', assistantIds: ['asst-404'] })).success, false);
});
