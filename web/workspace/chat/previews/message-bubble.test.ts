import { describe, expect, it } from 'vitest';
import type { ChatMessage } from '@/data/records/types';
import type { BubbleContext } from './context';
import { toMessageBubble, type BubbleSource } from './message-bubble';
import { memberEventActor, memberEventIds } from './member-events';

const message = (over: Partial<BubbleSource>): BubbleSource => ({
  id: 'm1',
  roomId: 'r1',
  sender: 'customer',
  type: 'text',
  text: 'hi',
  createdAt: Date.UTC(2026, 0, 2, 3, 4, 5),
  status: 'sent',
  ...over,
});

describe('toMessageBubble sides and senders', () => {
  it.each<[string, Partial<ChatMessage>, BubbleContext, { direction: string; senderName: string }]>([
    ['service room without owner: agent', { sender: 'agent', senderName: '阿明' }, { roomType: 'SERVICES' }, { direction: 'right', senderName: '我' }],
    ['service room without owner: customer', { sender: 'customer', senderName: 'Amy' }, { roomType: 'SERVICES' }, { direction: 'left', senderName: 'Amy' }],
    ['service room: the owner is the customer', { sender: 'agent', senderId: 'c1', senderName: 'x' }, { roomType: 'SERVICES', roomOwnerId: 'c1', customerProfile: { remarkName: '王太太' } }, { direction: 'left', senderName: '王太太' }],
    ['service room: anyone else is us', { sender: 'customer', senderId: 'e9' }, { roomType: 'SERVICES', roomOwnerId: 'c1', currentUserName: '小李' }, { direction: 'right', senderName: '小李' }],
    ['team room: the current user by directory', { sender: 'customer', senderId: 'acc-7' }, { roomType: 'SERVICE_MEMBER', currentUserId: 'u7', employeeDirectory: [{ id: 'u7', accountId: 'acc-7', name: '七號' }] }, { direction: 'right', senderName: '七號' }],
    ['task room: an agent who is not me', { sender: 'agent', senderId: 'u2', senderName: '同事' }, { roomType: 'BUSINESS', currentUserId: 'u1' }, { direction: 'left', senderName: '同事' }],
    ['system text never mine', { sender: 'system', type: 'text', text: '系統' }, { roomType: 'PERSON' }, { direction: 'left', senderName: '访客' }],
    ['group: member name by id', { sender: 'customer', senderId: 'm5' }, { roomType: 'GROUP', memberInfoMap: { m5: { name: '五號' } } }, { direction: 'left', senderName: '五號' }],
  ])('%s', (_, over, context, expected) => {
    const bubble = toMessageBubble(message(over), context);
    expect({ direction: bubble.direction, senderName: bubble.senderName }).toEqual(expected);
    expect(bubble.isMine).toBe(expected.direction === 'right');
  });

  it('keeps the common fields', () => {
    const bubble = toMessageBubble(message({ sequence: 9, replyToId: 'm0', flag: 1 }), {});
    expect(bubble).toMatchObject({ id: 'm1', timestamp: '2026-01-02T03:04:05.000Z', readSequence: 9, nearMessageId: 'm0', type: 'text', content: 'hi' });
  });

  it('gives the built-in assistant its avatar', () => {
    const bubble = toMessageBubble(message({ senderId: 'system-assistant', senderName: 'Kova小助手' }), { roomType: 'GROUP', roomAvatar: 'room.png' });
    expect(bubble.senderAvatar).toMatch(/kova-mark|^data:/);
  });
});

describe('toMessageBubble kinds', () => {
  it.each<[string, Partial<BubbleSource>, BubbleContext, Record<string, unknown>]>([
    ['image by file id resolves later', { type: 'image', attachment: { fileId: 'f1', fileUrl: 'https://x/a.png', thumbnailUrl: 'https://x/t.png', width: 3 } }, {}, { type: 'image', imageUrl: '', thumbnailUrl: '', fileId: 'f1', width: 3 }],
    ['image sending shows its local copy', { type: 'image', localPreviewUrl: 'blob:x', attachment: { fileId: 'f1' } }, {}, { imageUrl: 'blob:x', thumbnailUrl: 'blob:x' }],
    ['image by address', { type: 'image', attachment: { fileUrl: 'https://x/a.png' } }, {}, { imageUrl: 'https://x/a.png', thumbnailUrl: '' }],
    ['video falls back to its local copy', { type: 'video', localPreviewUrl: 'blob:v', attachment: { fileId: 'f2', duration: 4 } }, {}, { videoUrl: 'blob:v', thumbUrl: 'blob:v', durationSeconds: 4 }],
    ['file named by text', { type: 'file', text: '合約.pdf', attachment: { fileId: 'f3', fileSize: 10 } }, {}, { type: 'file', fileName: '合約.pdf', fileSizeBytes: 10, fileUrl: '' }],
    ['file without any name', { type: 'file', text: '' }, {}, { fileName: '附件' }],
    ['recall', { type: 'recall', text: '' }, {}, { type: 'recall', content: '已收回' }],
    ['location defaults', { type: 'location', location: { title: '台北' } }, {}, { type: 'location', title: '台北', latitude: 0, longitude: 0 }],
    ['markdown is drawn as text', { type: 'markdown', text: '**x**' }, {}, { type: 'text', content: '**x**' }],
    ['event by the acting agent', { type: 'event', sender: 'agent', senderId: 'u1', text: 'AgentStart', structuredContent: { eventName: 'AgentStart' } }, { currentUserId: 'u1', currentUserName: '阿明' }, { type: 'event', eventName: 'AgentStart', content: '阿明開始服務', isMine: false }],
    ['event without an actor', { type: 'event', text: '', event: { eventName: 'Timeout', text: '' } }, {}, { type: 'event', content: '服務超時 結束服務' }],
    ['event keeps a stored line', { type: 'event', text: '阿華 已上線', event: { eventName: 'Custom', text: '' } }, {}, { type: 'event', content: '阿華 已上線' }],
    ['LINE group member event is a system line', { type: 'event', text: '小美加入聊天', structuredContent: { eventName: 'LineGroupContactAdd', contactName: '小美' } }, { roomType: 'LINE_GROUP' }, { type: 'system', content: '小美加入聊天' }],
    ['team room hides a bare transfer', { type: 'event', text: '已取消換手', event: { eventName: 'TransferCancel', text: '已取消換手' }, structuredContent: { eventName: 'TransferCancel' } }, { roomType: 'SERVICE_MEMBER' }, { type: 'system', content: '' }],
    ['team room shows a named transfer as text', { type: 'event', text: 'A 已由 B 接手。', event: { eventName: 'TransferComplete', text: 'A 已由 B 接手。' }, structuredContent: { eventName: 'TransferComplete' } }, { roomType: 'SERVICE_MEMBER' }, { type: 'text', content: 'A 已由 B 接手。' }],
    ['service room hides the handover card', { type: 'template', structuredContent: { type: 'Process', text: JSON.stringify({ event: 'TransferStart' }) } }, { roomType: 'SERVICES' }, { type: 'system', content: '' }],
    ['service room hides a start-service card', { type: 'template', template: { title: '開始服務', actions: [{ id: 'a', text: '開始' }, { id: 'b', text: '取消' }] } }, { roomType: 'SERVICES' }, { type: 'system', content: '' }],
    ['other cards stay', { type: 'template', template: { title: '優惠', actions: [{ id: 'a', text: '查看' }] } }, { roomType: 'SERVICES' }, { type: 'template', title: '優惠' }],
    ['template without a title', { type: 'template' }, {}, { type: 'template', title: '模板消息' }],
  ])('%s', (_, over, context, expected) => {
    expect(toMessageBubble(message(over), context)).toMatchObject(expected);
  });

  it.each([
    ['u1', '取消'],
    ['u2', '接續'],
  ])('a pending handover action for sponsor %s reads %s', (me, text) => {
    const card = { type: 'Process', text: JSON.stringify({ event: 'TransferStart', sponsorId: 'u1', sponsorName: '阿明', status: 'Start' }) };
    const bubble = toMessageBubble(message({ type: 'template', structuredContent: card }), { currentUserId: me, roomType: 'SERVICE_MEMBER' });
    expect(bubble.type === 'template' && bubble.actions?.map((a) => a.text)).toEqual([text]);
  });
});

describe('member events', () => {
  const add = { structuredContent: { eventName: 'RoomMemberAdd', content: { memberIds: ['a', 'c1', 'Asst_x', 'svc', 'a', ''], memberId: 'op', operatorId: 'op2' } } };
  it('lists new member ids without contacts, the service number, assistants or repeats', () => {
    expect(memberEventIds(add, { contactInfoMap: { c1: {} }, bossServiceNumberId: 'svc' })).toEqual(['a']);
    expect(memberEventActor(add)).toBe('op');
  });
  it('reads LINE contact ids from the deepest payload first', () => {
    const event = { structuredContent: { eventName: 'LineGroupContactRemove', data: { content: { contactId: 'k1' } }, contactId: 'k2' } };
    expect(memberEventIds(event)).toEqual(['k1', 'k2']);
  });
  it('takes the operator first for removals', () => {
    expect(memberEventActor({ structuredContent: { eventName: 'RoomMemberDelete', data: { memberId: 'm', operatorId: 'o' } } })).toBe('o');
  });
});

it('maps an older room type alias first', () => {
  const bubble = toMessageBubble(message({ sender: 'customer', senderId: 'u1' }), { roomType: 'task_room', currentUserId: 'u1' });
  expect(bubble.direction).toBe('right');
});
