// @vitest-environment node
// The chat functions against the development backend: what they send, how they shape answers, how they fail.
import { beforeEach, describe, expect, test } from 'vitest';
import {
  agentStart,
  deleteMessage,
  getRoomById,
  listBasicChatRooms,
  listLineGroupChatRoomsWithRefresh,
  listMyChatRoomsWithRefresh,
  listRobotChatRooms,
  listRoomMessages,
  readMessage,
  retractMessage,
  roomsMessageBatch,
  sendMessage,
  serviceRoomCheck,
  syncWeightedChatRooms,
  transferCancel,
  transferList,
  transferStart,
  NEWEST_SEQUENCE,
} from '.';
import { COLLEAGUE_SEAT, DEMO_SEAT, type BackendSession, withBackendSession } from './test-session';

const session = withBackendSession();
let api: BackendSession;
beforeEach(() => {
  api = session();
});

const lastVariables = async (operation: string) => (await api.operations(operation)).at(-1)?.variables as Record<string, Record<string, unknown>>;
const failOnce = (operationName: string, envelope: Record<string, unknown>) =>
  api.backend.control('fault', { match: { operationName }, envelope: { status: 200, code: 'E', data: null, ...envelope }, times: 1 });
const customerWrites = (body: Record<string, unknown>) => api.backend.control('customer-writes', body);

describe('messages of a room by sequence', () => {
  test.each([
    ['a sequence s asks below s + 1', 120, 121],
    ['no sequence asks for the newest', undefined, NEWEST_SEQUENCE],
    ['the newest marker goes as it is', NEWEST_SEQUENCE, NEWEST_SEQUENCE],
    ['a sequence that is not a number asks for the newest', Number.NaN, NEWEST_SEQUENCE],
  ])('%s', async (_name, sequence, asked) => {
    await listRoomMessages('room-svc-1', { sequence });
    expect((await lastVariables('getLessThanSquenceMessages')).request).toEqual({ pageSize: 100, roomId: 'room-svc-1', sequence: asked });
  });

  test('a page up to and including the given sequence, oldest first', async () => {
    const page = await listRoomMessages('room-svc-1', { sequence: 2, pageSize: 5 });
    expect(page.map((m) => m.sequence)).toEqual([1, 2]);
    expect(page.every((m) => m.roomId === 'room-svc-1' && m.id)).toBe(true);
  });

  test('a sent message comes back in the next page; a resend with the same id is stored once', async () => {
    const sent = await sendMessage({ id: 'client-1', roomId: 'room-svc-2', type: 'text', text: '出貨了' });
    expect(sent).toMatchObject({ id: 'client-1', roomId: 'room-svc-2', sequence: 4, text: '出貨了' });
    await sendMessage({ id: 'client-1', roomId: 'room-svc-2', type: 'text', text: '出貨了' });
    const page = await listRoomMessages('room-svc-2');
    expect(page.map((m) => m.id)).toEqual(['room-svc-2-msg-1', 'room-svc-2-msg-2', 'room-svc-2-msg-3', 'client-1']);
    expect((await lastVariables('SendMessage')).request).toEqual({ id: 'client-1', roomId: 'room-svc-2', type: 'Text', content: { text: '出貨了' } });
  });

  test('a reply goes as ReplyMessage naming the message it answers', async () => {
    const reply = await sendMessage({ roomId: 'room-svc-2', type: 'text', text: '收到', replyToId: 'room-svc-2-msg-3' });
    expect(reply.replyToId).toBe('room-svc-2-msg-3');
    expect((await lastVariables('ReplyMessage')).request.nearMessageId).toBe('room-svc-2-msg-3');
    expect(await api.operations('SendMessage')).toEqual([]);
  });

  test('deleting hides the message for this agent only; a colleague still sees it', async () => {
    await deleteMessage('room-svc-3', ['room-svc-3-msg-2']);
    expect((await listRoomMessages('room-svc-3')).map((m) => m.sequence)).toEqual([1, 3]);
    await api.signIn(COLLEAGUE_SEAT);
    expect((await listRoomMessages('room-svc-3')).map((m) => m.sequence)).toEqual([1, 2, 3]);
  });

  test('a recalled message reads as a recall event afterwards; recalling a customer message is refused', async () => {
    const sent = await sendMessage({ roomId: 'room-svc-2', type: 'text', text: '打錯了' });
    await retractMessage('room-svc-2', sent.id);
    const recalled = (await listRoomMessages('room-svc-2')).find((m) => m.id === sent.id);
    expect(recalled?.type).toBe('event');
    await expect(retractMessage('room-svc-2', 'room-svc-2-msg-1')).rejects.toThrow('只能收回自己的訊息');
  });

  test('the batch trims and de-duplicates ids and answers a map of rooms; no ids sends nothing', async () => {
    const batch = await roomsMessageBatch([' room-svc-1 ', 'room-svc-1', 'room-svc-3', '']);
    expect(Object.keys(batch).sort()).toEqual(['room-svc-1', 'room-svc-3']);
    expect(batch['room-svc-3'].map((m) => m.sequence)).toEqual([1, 2, 3]);
    expect((await lastVariables('RoomsMessageBatch')).request).toEqual({ roomIds: ['room-svc-1', 'room-svc-3'] });
    expect(await roomsMessageBatch(['  '])).toEqual({});
    expect(await api.operations('RoomsMessageBatch')).toHaveLength(1);
  });
});

describe('room lists', () => {
  test('a LINE-group room of another team is dropped; one without a team is kept', async () => {
    const { rooms } = await listLineGroupChatRoomsWithRefresh();
    expect(rooms.map((r) => r.id).sort()).toEqual(['room-line-group-1', 'room-line-group-3']);
    const raw = await api.operations('LineGroupList');
    expect(raw).toHaveLength(1);
  });

  test('the refresh cursor brings only rooms changed since, and rises', async () => {
    const first = await listMyChatRoomsWithRefresh({ pageSize: 50 });
    expect(first.rooms.map((r) => r.id).sort()).toEqual(['room-svc-2', 'room-svc-3']);
    expect(first.hasNextPage).toBe(false);
    expect(first.rooms.find((r) => r.id === 'room-svc-2')?.status).toBe('my_serving');
    await customerWrites({ roomId: 'room-svc-3', text: '還在嗎？' });
    const next = await listMyChatRoomsWithRefresh({ pageSize: 50, refreshTime: first.refreshTime });
    expect(next.rooms.map((r) => r.id)).toEqual(['room-svc-3']);
    expect(next.rooms[0].unreadCount).toBe(1);
    expect(next.refreshTime).toBeGreaterThan(first.refreshTime);
    expect((await lastVariables('EndRoomList')).request).toEqual({ pageSize: 50, refreshTime: first.refreshTime, serviceNumberId: 'sn-demo-1' });
  });

  test('pages of a small size walk every room once', async () => {
    const seen: string[] = [];
    let cursor = 0;
    for (let more = true; more; ) {
      const page = await listMyChatRoomsWithRefresh({ pageSize: 1, refreshTime: cursor });
      seen.push(...page.rooms.map((r) => r.id));
      cursor = page.refreshTime;
      more = page.hasNextPage;
    }
    expect(seen.sort()).toEqual(['room-svc-2', 'room-svc-3']);
  });

  test('robot rooms are their own list', async () => {
    expect((await listRobotChatRooms()).map((r) => r.id)).toEqual(['room-svc-4']);
  });

  test('weighted sync: "mine" without a member sends nothing; with one it sends the member', async () => {
    const all = await syncWeightedChatRooms({ pageSize: 50 });
    expect(all.rooms.map((r) => r.id).sort()).toEqual(['room-svc-1', 'room-svc-2', 'room-svc-3', 'room-svc-4']);
    expect(all.totalCount).toBe(4);
    const mine = await syncWeightedChatRooms({ scope: 'mine', pageSize: 50 });
    expect(mine.rooms.map((r) => r.id).sort()).toEqual(['room-svc-2', 'room-svc-3']);
    expect((await lastVariables('WeightSyncRoomList')).request).toMatchObject({ memberId: 'emp-demo-1', weight: 0, pageIndex: 0 });
    await api.signIn({ ...DEMO_SEAT, employeeId: '' });
    expect(await syncWeightedChatRooms({ scope: 'mine' })).toEqual({ rooms: [], weight: 0, totalCount: 0, hasNextPage: false });
    expect(await api.operations('WeightSyncRoomList')).toEqual([]);
  });

  test('basic rooms: the own, system and team rooms; a room the backend cannot give is left out', async () => {
    expect((await listBasicChatRooms()).map((r) => r.id)).toEqual(['room-person-1', 'room-system-1', 'room-team-1']);
    await api.signIn({ ...DEMO_SEAT, systemRoomId: 'room-gone' });
    expect((await listBasicChatRooms()).map((r) => r.id)).toEqual(['room-person-1', 'room-team-1']);
  });

  test('a room by id: none without an id, the backend reason for an unknown one', async () => {
    expect(await getRoomById('  ')).toBeNull();
    expect(await api.operations('RoomItem')).toEqual([]);
    expect((await getRoomById('room-svc-2'))?.members?.map((m) => m.memberId)).toEqual(['contact-2', 'emp-demo-1']);
    await expect(getRoomById('room-none')).rejects.toThrow('聊天室 不存在');
  });
});

describe('failure texts when the backend says no without a reason', () => {
  test.each([
    ['EndRoomList', () => listMyChatRoomsWithRefresh(), '获取聊天室列表失败'],
    ['RobotRoomList', () => listRobotChatRooms(), '获取机器人聊天室列表失败'],
    ['LineGroupList', () => listLineGroupChatRoomsWithRefresh(), '获取群组聊天室列表失败'],
    ['WeightSyncRoomList', () => syncWeightedChatRooms(), '同步聊天室列表失败'],
    ['RoomItem', () => getRoomById('room-svc-1'), '获取聊天室 room-svc-1 失败'],
    ['getLessThanSquenceMessages', () => listRoomMessages('room-svc-1'), '获取聊天室讯息失败'],
    ['RoomsMessageBatch', () => roomsMessageBatch(['room-svc-1']), '批量获取聊天室讯息失败'],
    ['SendMessage', () => sendMessage({ roomId: 'room-svc-1', type: 'text', text: 'x' }), '发送讯息失败'],
    ['ReplyMessage', () => sendMessage({ roomId: 'room-svc-1', type: 'text', text: 'x', replyToId: 'm' }), '回覆訊息失敗'],
    ['ReadMessage', () => readMessage('room-svc-1'), '標記已讀失敗'],
    ['AgentStart', () => agentStart({ roomId: 'room-svc-1' }), '接手服務失敗'],
    ['ServiceRoomCheck', () => serviceRoomCheck('room-svc-1'), '檢查服務狀態失敗'],
    ['TransferList', () => transferList('sn-demo-1'), '取得接續列表失敗'],
  ])('%s', async (operationName, call, text) => {
    await failOnce(operationName, { success: false, msg: '' });
    await expect(call()).rejects.toThrow(text);
  });

  test.each([
    ['a send whose answer carries no message', 'SendMessage', () => sendMessage({ roomId: 'room-svc-1', type: 'text', text: 'x' }), '发送讯息失败'],
    ['a delete answered false', 'DeleteMessage', () => deleteMessage('room-svc-1', ['m']), '刪除訊息失敗'],
    ['a service start without data', 'AgentStart', () => agentStart({ roomId: 'room-svc-1' }), '接手服務失敗'],
  ])('%s fails although the backend says success', async (_name, operationName, call, text) => {
    await failOnce(operationName, { success: true, msg: 'success', data: operationName === 'DeleteMessage' ? false : null });
    await expect(call()).rejects.toThrow(text);
  });

  test("the backend's own reason wins", async () => {
    await failOnce('EndRoomList', { success: false, msg: ' 服務維護中 ' });
    await expect(listMyChatRoomsWithRefresh()).rejects.toThrow(/^服務維護中$/);
  });
});

describe('service actions', () => {
  test('starting service makes the room ours; a handover shows in the list and can be cancelled', async () => {
    await agentStart({ roomId: 'room-svc-1' });
    const state = await serviceRoomCheck('room-svc-1');
    expect(state).toMatchObject({ roomId: 'room-svc-1', sessionStatus: 'AgentActive', agentId: 'acc-demo-1', customerId: 'contact-1', isTransfer: false, useAssistAI: true });
    await transferStart({ roomId: 'room-svc-1', reason: '  下班了 ' });
    const [reminder] = await transferList('sn-demo-1');
    expect(reminder).toMatchObject({ roomId: 'room-svc-1', roomName: '王小明', sponsorName: '示範客服', reason: '下班了', acceptorId: null });
    expect((await serviceRoomCheck('room-svc-1')).isTransfer).toBe(true);
    await transferCancel('room-svc-1');
    expect(await transferList('sn-demo-1')).toEqual([]);
  });

  test("a room a colleague serves cannot be started by another agent: the backend's reason comes back", async () => {
    await api.signIn(COLLEAGUE_SEAT);
    await expect(agentStart({ roomId: 'room-svc-2' })).rejects.toThrow('已有其他客服服務中');
  });
});
