import { describe, expect, it } from 'vitest';
import type { ChatMessage, ChatRoom } from '@/data/records';
import { createPlaceholderRoom } from '@/data/records/room-model';
import {
  applyAck, aroundHalfWidth, isSameAttachmentMessage, localMessageId, mergeAttachment, mergeMessages, mergeRemotePage, olderPageCursor,
  windowAroundSequence,
} from './message-merge';
import { applyServiceCheck, sessionPatchOf, targetRoomIdOf } from './session-rules';
import { applyMessageToLists } from './realtime-rules';

const msg = (id: string, patch: Partial<ChatMessage> = {}): ChatMessage => ({
  id, roomId: 'r1', sender: 'customer', type: 'text', text: id, createdAt: 1000, status: 'sent', ...patch,
});
const room = (id: string, patch: Partial<ChatRoom> = {}): ChatRoom => ({
  ...createPlaceholderRoom(id, new Date('2026-01-01T00:00:00Z')), name: id, hydrationStatus: 'hydrated', ...patch,
});

describe('attachment merge', () => {
  it.each([
    ['sizes keep a real value', { fileSize: 10, duration: 3 }, { fileSize: 0, duration: undefined }, { fileSize: 10, duration: 3 }],
    ['a positive over wins', { fileSize: 10 }, { fileSize: 20 }, { fileSize: 20 }],
    ['dimensions go as a pair', { width: 100, height: 50 }, { width: 300, height: 0 }, { width: 100, height: 50 }],
    ['a full pair from over wins', { width: 100, height: 50 }, { width: 30, height: 20 }, { width: 30, height: 20 }],
    ['each value alone when neither pair is whole', { width: 100, height: 0 }, { width: 0, height: 40 }, { width: 100, height: 40 }],
    ['thumbnails likewise', { thumbnailWidth: 8, thumbnailHeight: 6 }, { thumbnailWidth: 9 }, { thumbnailWidth: 8, thumbnailHeight: 6 }],
  ])('%s', (_, base, over, expected) => {
    expect(mergeAttachment(base, over)).toMatchObject(expected);
  });
});

describe('message merges', () => {
  it('gathers by id, later over earlier, keeping text, card and content, sorted by time', () => {
    const earlier = msg('a', { text: 'hi', createdAt: 5, structuredContent: { x: 1 }, template: { title: 'T', body: 'b' } as unknown as ChatMessage['template'] });
    const later = msg('a', { text: '', createdAt: 5, status: 'sent', template: { title: 'U' } as unknown as ChatMessage['template'] });
    const merged = mergeMessages([earlier, msg('b', { createdAt: 1 })], [later]);
    expect(merged.map((m) => m.id)).toEqual(['b', 'a']);
    expect(merged[1]).toMatchObject({ text: 'hi', structuredContent: { x: 1 }, template: { title: 'U', body: 'b' } });
  });

  it('a server page never overwrites held fields of a plain message, but does for cards', () => {
    const held = [msg('a', { text: 'mine', status: 'sent', attachment: { fileUrl: 'blob:x', fileSize: 5 } }), msg('c', { type: 'template', text: 'old' })];
    const page = [msg('a', { text: 'server', attachment: { fileUrl: 'https://f', fileSize: 0 } }), msg('c', { type: 'template', text: 'new' }), msg('b', { createdAt: 0 })];
    const merged = mergeRemotePage(held, page);
    expect(merged.map((m) => [m.id, m.text])).toEqual([['b', 'b'], ['a', 'mine'], ['c', 'new']]);
    expect(merged[1]!.attachment).toEqual({ fileUrl: 'https://f', fileSize: 5 });
  });

  it.each([
    ['an answer under the same id only updates the status', { clientMsgId: 'l1', serverMsgId: 'l1', status: 'sent' }, [['l1', 'sent']]],
    ['a blank server id only updates the status', { clientMsgId: 'l1', serverMsgId: ' ', status: 'sent' }, [['l1', 'sent']]],
    ['a new server id re-keys the message', { clientMsgId: 'l1', serverMsgId: 's1', status: 'sent' }, [['s1', 'sent']]],
    ['a status it does not know changes nothing', { clientMsgId: 'l1', serverMsgId: null, status: 'weird' }, [['l1', 'sending']]],
  ] as const)('acknowledgement: %s', (_, ack, expected) => {
    const after = applyAck([msg('l1', { status: 'sending', sender: 'me' })], ack);
    expect(after.map((m) => [m.id, m.status])).toEqual(expected);
  });

  it('a re-keyed message merges with the copy that realtime already delivered, and its status never falls', () => {
    const held = [msg('l1', { status: 'failed', sender: 'me', text: 'hello' }), msg('s1', { status: 'sent', sender: 'me', text: '' })];
    expect(applyAck(held, { clientMsgId: 'l1', serverMsgId: 's1', status: 'sending' })).toEqual([msg('s1', { status: 'sent', sender: 'me', text: 'hello' })]);
  });

  const mine = (id: string, patch: Partial<ChatMessage>) => msg(id, { sender: 'me', type: 'image', ...patch });
  it.each([
    ['same file id', mine('a', { attachment: { fileId: 'f' } }), mine('b', { sender: 'agent', attachment: { fileId: 'f' } }), true],
    ['same sticker', mine('a', { type: 'sticker', attachment: { packageId: 'p', stickerId: 's' } }), mine('b', { type: 'sticker', attachment: { packageId: 'p', stickerId: 's' } }), true],
    ['same storage key', mine('a', { attachment: { bucketName: 'b', fileKey: 'k' } }), mine('b', { attachment: { bucketName: 'b', fileKey: 'k' } }), true],
    ['same blob URL is no identity', mine('a', { attachment: { fileUrl: 'blob:1' } }), mine('b', { attachment: { fileUrl: 'blob:1' } }), false],
    ['name and size within 120 s', mine('a', { attachment: { fileName: 'x.png', fileSize: 9 } }), mine('b', { createdAt: 121000, attachment: { fileName: 'x.png', fileSize: 9 } }), true],
    ['name and size further apart', mine('a', { attachment: { fileName: 'x.png', fileSize: 9 } }), mine('b', { createdAt: 121001, attachment: { fileName: 'x.png', fileSize: 9 } }), false],
    ['a customer copy is never ours', mine('a', { attachment: { fileId: 'f' } }), mine('b', { sender: 'customer', attachment: { fileId: 'f' } }), false],
    ['text is no attachment', mine('a', { type: 'text', attachment: { fileId: 'f' } }), mine('b', { type: 'text', attachment: { fileId: 'f' } }), false],
    ['another room', mine('a', { attachment: { fileId: 'f' } }), mine('b', { roomId: 'r2', attachment: { fileId: 'f' } }), false],
  ])('same attachment message: %s', (_, a, b, same) => {
    expect(isSameAttachmentMessage(a, b)).toBe(same);
  });

  it.each([[5, 10], [500, 100], [undefined, 50], [33.7, 33]])('window size %s gives half-width %s', (size, r) => {
    expect(aroundHalfWidth(size)).toBe(r);
  });

  it('keeps the window around a sequence, or the whole page when the target is outside it', () => {
    const loaded = [msg('a', { sequence: 39 }), msg('b', { sequence: 40 }), msg('t'), msg('c', { sequence: 60 }), msg('d', { sequence: 61 })];
    expect(windowAroundSequence(loaded, 50, 10, 't').map((m) => m.id)).toEqual(['b', 't', 'c']);
    expect(windowAroundSequence(loaded, 50, 10).map((m) => m.id)).toEqual(['b', 'c']);
    expect(windowAroundSequence(loaded, 50, 10, 'd').map((m) => m.id)).toEqual(['a', 'b', 't', 'c', 'd']);
  });

  it.each([
    ['the oldest message', [msg('a', { sequence: 7 }), msg('b', { sequence: 9 })], 7],
    ['the first with a sequence', [msg('a'), msg('b', { sequence: 9 })], 9],
    ['none', [msg('a')], null],
  ])('older page cursor: %s', (_, messages, cursor) => {
    expect(olderPageCursor(messages)).toBe(cursor);
  });

  it('local ids name the room and carry a random suffix', () => {
    expect(localMessageId('r1', 42)).toMatch(/^local-r1-42-[0-9a-z]{6}$/);
    expect(localMessageId('r1', 42)).not.toBe(localMessageId('r1', 42));
  });
});

describe('session patches', () => {
  const me = (id: string | undefined) => id === 'emp-me';
  const event = (eventName: string, content: unknown, patch: Partial<ChatMessage> = {}) =>
    msg('e', { type: 'event', sender: 'system', event: { eventName, text: '' }, structuredContent: content, senderId: 'sender-x', senderName: 'Sam', createdAt: 777, ...patch });

  it.each([
    ['RobotActive', event('RobotActive', {}), { status: 'robot_serving', sessionStatus: 'RobotActive', agentId: undefined, serviceStartedAt: null }],
    ['Timeout', event('Timeout', {}), { status: 'completed', sessionStatus: 'Timeout', agentName: undefined }],
    ['DistributeActive', event('DistributeActive', { content: '{"sessionId":"s9"}' }), { status: 'serving', sessionStatus: 'DistributeActive', sessionId: 's9', isTransfer: false }],
    ['AgentActive by me from nested content', event('AgentActive', { content: JSON.stringify({ content: '{"agentId":"emp-me","agentName":"Me"}' }) }),
      { sessionStatus: 'AgentActive', agentId: 'emp-me', agentName: 'Me', status: 'my_serving', serviceStartedAt: 777 }],
    ['AgentActive by another, name from the sender', event('AgentActive', { event: 'AgentActive' }), { status: 'serving', agentId: 'sender-x', agentName: 'Sam' }],
    ['a system sender name is no name', event('SessionTransfer', { content: { acceptorId: 'a1', acceptorName: '系統' } }, { senderName: '' }), { agentId: 'a1', agentName: undefined, status: 'serving' }],
    ['TransferStart to me', event('TransferStart', { content: '{"acceptorId":"emp-me","sponsorId":"s2","reason":"busy"}' }),
      { status: 'my_serving', sessionStatus: 'AgentActive', agentId: 'emp-me', sponsorId: 's2', isTransfer: true, transferReason: 'busy' }],
    ['TransferStart by others without acceptor', event('TransferStart', {}), { sponsorId: 'sender-x', isTransfer: true }],
    ['TransferCancel', event('TransferCancel', {}), { sponsorId: undefined, isTransfer: false, transferReason: undefined }],
  ])('%s', (_, message, expected) => {
    expect(sessionPatchOf(message, me)).toMatchObject(expected);
  });

  it('a handover start without an acceptor leaves the status alone; other events give no patch', () => {
    expect(sessionPatchOf(event('TransferStart', {}), me)).not.toHaveProperty('status');
    expect(sessionPatchOf(event('SessionStart', {}), me)).toBeNull();
    expect(sessionPatchOf(msg('plain'), me)).toBeNull();
  });

  it.each([
    ['robot', { sessionStatus: 'RobotActive' }, { status: 'robot_serving', sessionStatus: 'RobotActive', agentId: 'old' }],
    ['agent with id', { sessionStatus: 'AgentActive', agentId: 'a2' }, { status: 'my_serving', agentId: 'a2' }],
    ['stop', { sessionStatus: 'AgentStop', serviceStartedAt: null }, { status: 'completed', serviceStartedAt: null }],
    ['customer sets contact', { customerId: 'c9' }, { customerId: 'c9', contactId: 'c9', status: 'new_case' }],
  ] as const)('service check: %s', (_, check, expected) => {
    const after = applyServiceCheck(room('r', { agentId: 'old', serviceRoomCheckData: { lastSession: { sessionId: 's0' } } }), check);
    expect(after).toMatchObject(expected);
  });

  it('null clears: an agent session without an agent is only serving', () => {
    const after = applyServiceCheck(room('r', { agentId: 'old' }), { sessionStatus: 'AgentActive', agentId: null });
    expect(after.status).toBe('serving');
    expect(after).not.toHaveProperty('agentId');
  });

  it('a service check lays the session over the last one in the check data', () => {
    const after = applyServiceCheck(room('r', { serviceRoomCheckData: { useAssistAI: true, lastSession: { sessionId: 's0', agentId: 'x' } } }),
      { sessionId: 's1', serviceStartedAt: 55, sessionStatus: 'AgentActive', useConsultAI: false });
    expect(after.serviceRoomCheckData).toEqual({ useAssistAI: true, useConsultAI: false, lastSession: { sessionId: 's1', agentId: 'x', startTime: 55, status: 'AgentActive' } });
  });
});

describe('a message applied to the room lists', () => {
  const held = (patch: Partial<{ rooms: ChatRoom[]; robotRooms: ChatRoom[] }> = {}) => ({
    rooms: [room('r1', { unreadCount: 2, businessId: 'biz-1' }), room('r2', { updateTime: '2026-01-02T00:00:00Z' })],
    robotRooms: [], lineGroupRooms: [], roomSnapshotsById: {}, ...patch,
  });
  const ctx = { active: false, countUnread: true, isMe: (id?: string) => id === 'emp-me' };

  it('resolves a task room by its business id, open windows first', () => {
    expect(targetRoomIdOf('biz-1', held(), [])).toBe('r1');
    expect(targetRoomIdOf('biz-1', held(), ['biz-1'])).toBe('biz-1');
    expect(targetRoomIdOf('nope', held(), [])).toBe('nope');
  });

  it.each([
    ['another room adds one', { ...ctx }, {}, 3],
    ['a re-delivery adds nothing', { ...ctx, countUnread: false }, {}, 2],
    ['the backend count wins', { ...ctx }, { roomUnreadCount: 7 }, 7],
    ['a negative backend count is 0', { ...ctx }, { roomUnreadCount: -3 }, 0],
    ['the active window of a team room stays read', { ...ctx, active: true }, {}, 0, 'SERVICE_MEMBER'],
    ['the active window of a customer\'s room counts as the backend does', { ...ctx, active: true }, {}, 3],
    ['our own message reads the room', { ...ctx }, { sender: 'me' as const }, 0],
    ['an agent under our own id reads the room', { ...ctx }, { sender: 'agent' as const, senderId: 'emp-me' }, 0],
    ['a colleague in the team room adds one', { ...ctx }, { sender: 'agent' as const, senderId: 'emp-2' }, 3, 'SERVICE_MEMBER'],
    ['a colleague in a customer\'s room leaves the count', { ...ctx }, { sender: 'agent' as const, senderId: 'emp-2' }, 2],
  ])('unread: %s', (_, context, patch, unread, roomType = 'SERVICES') => {
    const lists = held({ rooms: [room('r1', { unreadCount: 2, businessId: 'biz-1', roomType: roomType as ChatRoom['roomType'] }), room('r2', { updateTime: '2026-01-02T00:00:00Z' })] });
    const { rooms } = applyMessageToLists(lists, 'r1', msg('m9', { createdAt: Date.parse('2026-01-03T00:00:00Z'), ...patch }), context);
    expect(rooms[0]).toMatchObject({ id: 'r1', unreadCount: unread, lastMessage: 'm9', updateTime: '2026-01-03T00:00:00.000Z' });
  });

  it('our own handover start changes the session but not the preview or time', () => {
    const line = msg('h', { sender: 'me', type: 'event', event: { eventName: 'TransferStart', text: '換手' }, structuredContent: { content: { acceptorId: 'a2' } }, createdAt: Date.parse('2026-02-01T00:00:00Z') });
    const { rooms } = applyMessageToLists(held(), 'r1', line, ctx);
    const r1 = rooms.find((r) => r.id === 'r1')!;
    expect(r1).toMatchObject({ lastMessage: '', isTransfer: true, agentId: 'a2', unreadCount: 0 });
    expect(r1.updateTime).toBe('2026-01-01T00:00:00.000Z');
  });

  it('a robot taking over adds the room to the robot list; an agent taking it back takes it out', () => {
    const robot = msg('e1', { type: 'event', sender: 'system', event: { eventName: 'RobotActive', text: '' } });
    const afterRobot = applyMessageToLists(held(), 'r2', robot, ctx);
    expect(afterRobot.robotRooms.map((r) => [r.id, r.sessionStatus])).toEqual([['r2', 'RobotActive']]);
    const back = msg('e2', { type: 'event', sender: 'system', event: { eventName: 'AgentActive', text: '' }, senderId: 'emp-me' });
    const afterAgent = applyMessageToLists({ ...held(), ...afterRobot }, 'r2', back, ctx);
    expect(afterAgent.robotRooms).toEqual([]);
    expect(afterAgent.rooms.find((r) => r.id === 'r2')).toMatchObject({ sessionStatus: 'AgentActive', status: 'my_serving' });
  });

  it('a snapshot-only room joins the main list when an event sets its session', () => {
    const start = { ...held(), roomSnapshotsById: { s1: room('s1') } };
    const distribute = msg('e', { roomId: 's1', type: 'event', sender: 'system', event: { eventName: 'DistributeActive', text: '' } });
    expect(applyMessageToLists(start, 's1', distribute, ctx).rooms.map((r) => r.id)).toContain('s1');
    expect(applyMessageToLists(start, 's1', msg('plain', { roomId: 's1' }), ctx).rooms.map((r) => r.id)).not.toContain('s1');
    expect(applyMessageToLists(start, 'unknown', distribute, ctx).rooms).toBe(start.rooms);
  });
});
