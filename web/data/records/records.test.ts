import { afterEach, describe, expect, test } from 'vitest';
import { installSessionViewSource, getBasicRoomIds, getCurrentServiceNumberId, getCurrentTenantId, getCurrentActor, type SessionView } from './currentContext';
import { classifySender, normalizeBackendRoomType, normalizeRoomStatus, normalizeSessionStatus } from './enums';
import { mapBackendMessage, toBackendMessageContent, toBackendMessageType, upgradeTextType } from './messageMapper';
import { lastMessageText, mapRoomItem, mapRoomListItem, SYSTEM_ROOM_AVATAR } from './roomMapper';
import { mapChatRoomRow, mapTaskRow, mapTodoRow } from './rowMappers';
import { mapBusinessTask } from './taskMapper';
import { mapTenantRelation } from '@/auth/tenant-relation';
import { mapBackendTodo } from './todoMapper';
import { mapContactToClient, mapContactToCustomer } from './crmMapper';

afterEach(() => installSessionViewSource(null));

const session: SessionView = {
  tenantContext: {
    currentTenantId: 't2',
    tenants: [{ id: 't1', avatarId: 'av-t1' }, { id: 't2', avatarId: 'av-t2', systemRoomId: 'sys-entry', bossServiceNumberMemberRoomId: 'team-entry' }],
    currentTenantInfo: { bossServiceNumber: { id: ' ', ownerId: 'owner-1' }, officialServiceNumberId: 'sn-official', systemRoomId: 'sys-info' },
    currentEmployee: { id: 'emp-1', name: '員工', avatarId: 'av-emp' },
  },
  account: { personRoomId: 'person-1', avatarId: 'av-acc' },
  user: { id: 'u-1', name: '使用者' },
};

describe('enumerations', () => {
  test.each([
    ['SERVICES', 'SERVICES'], ['services', 'SERVICES'], ['serviceMember', 'SERVICE_MEMBER'], ['lineGroup', 'LINE_GROUP'],
    ['LineGroup', 'LINE_GROUP'], ['line_group', 'LINE_GROUP'], [' LINE-GROUP ', 'LINE_GROUP'], ['linegroup', 'LINE_GROUP'],
    ['Service Member', 'SERVICE_MEMBER'], ['account_person', 'ACCOUNT_PERSON'], ['KovaSystem', 'KOVA_SYSTEM'], ['brelo-system', 'BRELO_SYSTEM'],
    [' FRIEND ', 'FRIEND'], ['Friend', 'SERVICES'], ['unknown', 'SERVICES'], ['', 'SERVICES'], [undefined, 'SERVICES'], ['discuss', 'DISCUSS'],
  ])('room type %j → %s', (input, type) => {
    expect(normalizeBackendRoomType(input)).toBe(type);
  });

  test.each([
    [undefined, 'customer'], ['Customer', 'customer'], ['LineUser', 'customer'], ['Agent', 'secretary'], ['ADMIN', 'secretary'],
    ['System', 'system'], ['AI', 'ai'], ['Robot', 'ai'], ['me', 'me'], ['Self', 'me'], ['RoomOwner', 'me'], ['other', 'customer'],
  ])('sender %j → %s', (sourceType, kind) => {
    expect(classifySender(sourceType)).toBe(kind);
  });

  test('statuses keep listed values only', () => {
    expect([normalizeRoomStatus('my_serving'), normalizeRoomStatus('odd'), normalizeSessionStatus('Timeout'), normalizeSessionStatus('x')])
      .toEqual(['my_serving', 'new_case', 'Timeout', undefined]);
  });
});

describe('current context', () => {
  test('reads the tenant context store first and skips blank values', () => {
    installSessionViewSource(() => session);
    expect(getCurrentTenantId()).toBe('t2');
    expect(getCurrentServiceNumberId()).toBe('sn-official');
    expect(getCurrentActor()).toEqual({ id: 'emp-1', name: '員工' });
    expect(getBasicRoomIds()).toEqual(['person-1', 'sys-info', 'team-entry']);
  });

  test('falls back to the auth store context, then to nothing', () => {
    installSessionViewSource(() => ({ authTenantContext: { tenants: [{ id: 'only', manageServiceNumberId: 'sn-m' }] }, user: { id: 'u', name: 'n' } }));
    expect([getCurrentTenantId(), getCurrentServiceNumberId(), getCurrentActor()]).toEqual(['only', 'sn-m', { id: 'u', name: 'n' }]);
    installSessionViewSource(null);
    expect([getCurrentTenantId(), getCurrentServiceNumberId(), getBasicRoomIds()]).toEqual(['', '', []]);
  });
});

describe('rooms', () => {
  const item = {
    id: 'r1', tenantId: 't2', name: '房名', type: 'Services', status: 'my_serving', sessionStatus: 'AgentActive', unreadCount: -3,
    isTop: true, isMute: false, updateTime: 1_700_000_000_000, lastSequence: 9, mergeTargetRoomId: '  ',
    contactInfo: { id: 'c1', name: '客戶', alias: '備註名', avatarId: 'av-c', contactType: 'Customer', status: 'Enable' },
    lastMessage: { type: 'Text', content: null, sourceType: 'Agent', sendTime: 1_700_000_100_000, senderId: '', senderName: '阿明' },
  };

  test('a service room shows the alias, the contact avatar and the last message in order', () => {
    const room = mapRoomListItem(item, 'sn-req')!;
    expect(room).toMatchObject({
      id: 'r1', name: '備註名', avatar: 'av-c', avatarText: '備', roomType: 'SERVICES', bffType: 'Services', status: 'my_serving',
      sessionStatus: 'AgentActive', unreadCount: 0, isRead: true, isPinned: true, isMuted: false, isFavorite: false, hasDraft: false,
      customerId: 'c1', contactId: 'c1', secretaryName: '阿明', serviceNumberId: 'sn-req', messageSource: 'secretary', lastSequence: 9,
      time: new Date(1_700_000_100_000).toISOString(), updateTime: new Date(1_700_000_100_000).toISOString(),
    });
    expect(room.lastMessage).toBe('{"type":"Text","content":null,"sourceType":"Agent","sendTime":1700000100000,"senderName":"阿明"}');
    expect(room).not.toHaveProperty('mergeTargetRoomId');
    expect(room).not.toHaveProperty('hasFailed');
  });

  test.each([
    ['with a last message: its time, whatever the backend changed later', { updateTime: 9_000, lastMessage: { type: 'Text', content: '{}', sendTime: 5_000 } }, 5_000],
    ['without a last message: the backend\'s update time', { updateTime: 9_000, lastMessage: null }, 9_000],
  ])('a room\'s time is its last activity %s', (_name, fields, expected) => {
    const room = mapRoomListItem({ ...item, ...fields })!;
    expect([room.updateTime, room.time]).toEqual([new Date(expected).toISOString(), new Date(expected).toISOString()]);
  });

  test.each([
    ['the user under the employee id', { sourceType: 'Agent', senderId: 'emp-1', senderName: '員工' }, { messageSource: 'me' }],
    ['the user under the account', { sourceType: 'Agent', senderId: 'u-1', senderName: '員工' }, { messageSource: 'me' }],
    ['a colleague', { sourceType: 'Agent', senderId: 'emp-2', senderName: '同事' }, { messageSource: 'secretary', secretaryName: '同事' }],
    ['the customer', { sourceType: 'Customer', senderId: 'c1', senderName: '客戶' }, { messageSource: 'customer' }],
  ])('the last message written by %s sets who wrote it, never the customer as its writer', (_who, last, expected) => {
    installSessionViewSource(() => session);
    const room = mapRoomListItem({ ...item, lastMessage: { type: 'Text', content: '{"text":"hi"}', sendTime: 1, ...last } })!;
    expect({ messageSource: room.messageSource, secretaryName: room.secretaryName }).toEqual({ secretaryName: undefined, ...expected });
  });

  test.each([
    ['SERVICE_MEMBER', { name: '後台名' }, { name: '团队聊天室', avatarText: '团', avatarBg: '#256D67', avatar: 'av-t2' }],
    ['PERSON', {}, { name: '我的聊天室', avatarText: '我', avatarBg: '#5DADE2', avatar: 'av-emp' }],
    ['KOVA_SYSTEM', { avatarId: 'x' }, { name: '系统聊天室', avatarText: '系', avatar: SYSTEM_ROOM_AVATAR }],
    ['GROUP', { name: '', homePagePicId: 'pic' }, { name: '未命名', avatarText: '未', avatar: 'pic' }],
    ['SERVICES', { contactInfo: { name: '  ' }, name: '' }, { name: '未命名' }],
  ])('a %s room', (type, extra, expected) => {
    installSessionViewSource(() => session);
    expect(mapRoomListItem({ id: 'r', type, ...extra })).toMatchObject(expected);
  });

  test.each([
    ['no id', { name: 'x' }], ['a blank id', { id: ' ' }], ['not an object', 'r1'],
  ])('a list item with %s is skipped', (_name, input) => {
    expect(mapRoomListItem(input)).toBeNull();
  });

  test.each([
    [{ type: 'Text', content: 'hi', sendTime: 5 }, '{"type":"Text","content":"hi","sendTime":5}'],
    [{ content: undefined }, '{}'.replace('{}', '{"content":null}')],
    [{ sendTime: null, type: '' }, ''],
    [null, ''],
  ])('last message %j → %s', (last, textValue) => {
    expect(lastMessageText(last)).toBe(textValue);
  });

  test('the room detail adds its task link, service check and members and takes the customer from the last session', () => {
    const room = mapRoomItem({
      id: 'r2', type: 'SERVICES', businessId: 'b1', homePagePicId: 'pic',
      serviceRoomCheckData: { useConsultAI: true, lastSession: { id: 's1', customerId: 'c9', startTime: 1000 } },
      members: [{ memberId: 'm1', userInfo: { openId: 'o1', name: 'N' } }, { id: 'no-member-id' }],
    })!;
    expect(room).toMatchObject({ businessId: 'b1', sessionId: 's1', customerId: 'c9', contactId: 'c9', hasFailed: false, serviceStartedAt: 1000 });
    expect(room.avatar).toBeUndefined();
    expect(room.serviceRoomCheckData).toEqual({ useConsultAI: true, lastSession: { sessionId: 's1', customerId: 'c9', agentId: undefined, startTime: 1000, serviceTime: undefined, status: undefined } });
    expect(room.members?.map((m) => [m.memberId, m.openId])).toEqual([['m1', 'o1']]);
  });
});

describe('messages', () => {
  test.each([
    ['{"fileUrl":"a.gif"}', 'image'],
    ['{"duration":3}', 'text'],
    ['{"url":"v","mimeType":"video/mp4"}', 'video'],
    ['{"url":"a","contentType":"AUDIO/ogg"}', 'voice'],
    ['{"url":"a","voiceDuration":4}', 'voice'],
    ['{"url":"a","duration":4,"width":3}', 'image'],
    ['{"thumbUrl":"t"}', 'image'],
    ['{"path":"/x/report.pdf","name":"report.pdf"}', 'file'],
    ['{"text":"hi"}', 'text'],
  ])('text content %s becomes %s', (content, type) => {
    expect(upgradeTextType(JSON.parse(content))).toBe(type);
    expect(mapBackendMessage({ id: 'm', roomId: 'r', type: 'Text', content }).type).toBe(type);
  });

  test.each([
    [{ type: 'Audio', content: '{"url":"u","duration":"2.5","size":"10"}' }, 'voice', { fileUrl: 'u', duration: 2.5, fileSize: 10 }],
    [{ type: 'Sticker', content: { id: 's1', pkgId: 'p1', url: 'https://s/1.png' } }, 'sticker', { stickerId: 's1', packageId: 'p1', fileId: 's1', fileUrl: 'https://s/1.png' }],
    [{ type: 'File', content: '{"id":"f","originalName":"a.pdf","fileLength":5}' }, 'file', { fileId: 'f', fileName: 'a.pdf', fileSize: 5 }],
  ])('attachment of %j', (message, type, attachment) => {
    const mapped = mapBackendMessage(message);
    expect(mapped.type).toBe(type);
    expect(mapped.attachment).toEqual(attachment);
  });

  test('events, cards, quick replies, replies and plain text', () => {
    expect(mapBackendMessage({ id: 'e', type: 'Event', content: '{"eventName":"RobotActive"}' })).toMatchObject({ type: 'event', text: '機器人開始服務', event: { eventName: 'RobotActive' } });
    expect(mapBackendMessage({ id: 'c', type: 'Text', content: '{"title":"卡片","actions":[]}' })).toMatchObject({ type: 'template', template: { title: '卡片' } });
    expect(mapBackendMessage({ id: 'q', type: 'Text', content: '{"text":"選一個","quickReply":{"items":[{"label":"A"}]}}' })).toMatchObject({ type: 'text', text: '選一個' });
    expect(mapBackendMessage({ id: 'p', type: 'Text', content: 'not json', tag: '{"replyToId":"m0"}' })).toMatchObject({ type: 'text', text: 'not json', replyToId: 'm0' });
    expect(mapBackendMessage({ id: 'n', nearMessageId: 'm1', tag: { replyToId: 'm0' }, content: '{}' }).replyToId).toBe('m1');
  });

  test('the basic fields and the time of mapping when no send time is given', () => {
    const before = Date.now();
    const mapped = mapBackendMessage({ sequence: '7', sourceType: 'Customer', senderName: '客', flag: 2, content: '{"text":"hi"}' });
    expect(mapped).toMatchObject({ id: '', roomId: '', sequence: 7, readSequence: 7, sender: 'customer', status: 'sent', flag: 2, text: 'hi' });
    expect(mapped.createdAt).toBeGreaterThanOrEqual(before);
  });

  test.each([
    ['image', 'Image'], ['video', 'Video'], ['voice', 'Voice'], ['file', 'File'], ['sticker', 'Sticker'], ['template', 'Template'],
    ['system', 'Event'], ['text', 'Text'], ['markdown', 'Text'],
  ])('outgoing type %s → %s', (type, backend) => {
    expect(toBackendMessageType(type)).toBe(backend);
  });

  test.each([
    [{ type: 'sticker', text: '', attachment: { fileId: 'f', packageId: 'p' } }, { id: 'f', packageId: 'p' }],
    [{ type: 'image', text: '', attachment: { fileId: 'f', fileUrl: 'u', width: 2 } }, { type: 'image', fileId: 'f', url: 'u', width: 2 }],
    [{ type: 'voice', text: '', attachment: { fileId: 'f', duration: 3 } }, { type: 'voice', fileId: 'f', duration: 3 }],
    [{ type: 'file', text: '', attachment: { fileName: 'a', fileSize: 1 } }, { name: 'a', size: 1 }],
    [{ type: 'template', text: '' }, { title: '模板消息' }],
    [{ type: 'text', text: 'hello' }, { text: 'hello' }],
  ] as const)('outgoing content of %j', (message, content) => {
    expect(toBackendMessageContent(message as Parameters<typeof toBackendMessageContent>[0])).toEqual(content);
  });
});

describe('tasks, memos and tenants', () => {
  test.each([
    ['BIZ-0042', 3, 42], ['12-a-0007', 0, 7], ['no digits', 4, 5],
  ])('business id %j at index %i is task %i', (businessId, index, number) => {
    expect(mapBusinessTask({ id: 'r', businessId }, index).taskNumber).toBe(number);
  });

  test('a business item becomes a task with dates in milliseconds and a preview', () => {
    const task = mapBusinessTask({
      businessName: ' ', businessStatus: 'Complete', createTime: 1_700_000_000, updateTime: '1700000500000', mainRoomId: 'room-1',
      contactInfo: { id: 'c1', name: '客' }, isWarning: true, lastMessage: { content: { content: { msg: ' 深處的字 ' } } },
    }, 1);
    expect(task).toMatchObject({
      id: 'task-room-2', businessId: 'task-room-2', taskNumber: 2, taskName: 'Task 2', status: 'completed', relatedChatRoomId: 'room-1',
      customerRoomId: 'room-1', customerId: 'c1', isUrgent: true, lastMessage: '深處的字', lastMessageRaw: '{"content":{"msg":" 深處的字 "}}',
    });
    expect(task.createdAt.getTime()).toBe(1_700_000_000_000);
    expect(task.completedAt?.getTime()).toBe(1_700_000_500_000);
    expect(mapBusinessTask({ id: 'x', status: 'Delete', businessStatus: 'Complete' }, 0).status).toBe('Delete');
  });

  test.each([
    [{ id: 't', status: 'Delete', title: 'x' }, undefined],
    [{ title: 'no id' }, undefined],
    [{ id: 't', status: 'Done', title: ' 買牛奶 ', createTime: 1, remindTime: 5, roomId: 'r' }, { id: 't', content: '買牛奶', status: 'completed', relatedChatRoomId: 'r' }],
    [{ id: 't', status: 'Progress' }, { id: 't', content: '', status: 'pending' }],
  ])('memo %j', (item, expected) => {
    const todo = mapBackendTodo(item);
    if (expected === undefined) expect(todo).toBeUndefined();
    else expect(todo).toMatchObject(expected);
  });

  test('a tenant relation flattens its boss service number', () => {
    expect(mapTenantRelation({ id: 't', name: 'T', unreadCount: 2, isLastTenant: true, bossServiceNumber: { id: 'b', ownerId: 'o', memberRoomId: 'm' } }))
      .toEqual({ id: 't', name: 'T', unreadCount: 2, isLastTenant: true, bossServiceNumberId: 'b', bossServiceNumberOwnerId: 'o', bossServiceNumberMemberRoomId: 'm' });
  });

  test('contacts become clients and customers', () => {
    const contact = { id: 'c', channel: 'Line', roomId: 'r', createTime: 1000, description: '備註', alias: '小名' };
    expect(mapContactToClient(contact, 'sn')).toMatchObject({ name: '未命名客戶', statusBadge: 'L', chatRoomId: 'r', lastMessage: '備註', joinedAt: new Date(1000), lastInteraction: new Date(1000) });
    expect(mapContactToCustomer(contact, 'sn')).toMatchObject({ channels: ['line'], source: 'line', totalConversations: 1, lastContact: '', remarkName: '小名', entrySourceId: 'sn', tags: [] });
    expect(mapContactToCustomer({ id: 'c', labels: [{ name: 'VIP' }] }, undefined, true)).toMatchObject({ tags: ['VIP'], firstContact: new Date(0).toISOString(), totalConversations: 0 });
  });
});

describe('local rows', () => {
  test('a chat room row maps column to field', () => {
    const room = mapChatRoomRow({
      id: 'r', name: 'N', room_type: 'LINE_GROUP', status: 'serving', unread_count: 2, is_read: 0, is_pinned: 1, has_failed: 1,
      customer_id: 'c', message_source: null, task_info: '{"name":"任務"}', time: '2026-01-01T00:00:00.000Z', merge_target_room_id: 'm',
    });
    expect(room).toMatchObject({
      id: 'r', roomType: 'LINE_GROUP', status: 'serving', unreadCount: 2, isRead: false, isPinned: true, hasFailed: true, isMuted: false,
      customerId: 'c', contactId: 'c', messageSource: 'customer', taskInfo: { name: '任務' }, mergeTargetRoomId: 'm',
    });
  });

  test('task info that does not parse is dropped', () => {
    expect(mapChatRoomRow({ id: 'r', name: 'N', room_type: 'GROUP', status: 'x', task_info: '{oops' })).not.toHaveProperty('taskInfo');
  });

  test('task and memo rows', () => {
    expect(mapTaskRow({ id: 't', task_number: 3, task_name: 'N', status: 'completed', created_at: 10, last_message: ' ' }, '最新')).toMatchObject({
      businessId: 't', taskRoomId: 't', lastMessage: '最新', lastMessageRaw: '最新', lastUpdateTime: new Date(10),
    });
    expect(mapTodoRow({ id: 'd', title: 'T', create_time: 5, status: 'Done', room_id: 'r', remind_time: 9 })).toMatchObject({
      content: 'T', status: 'completed', updatedAt: new Date(5), reminderTime: new Date(9), relatedChatRoomId: 'r',
    });
  });
});
