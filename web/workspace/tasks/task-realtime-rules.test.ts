import { describe, expect, it } from 'vitest';
import { businessUnreadOf, idsNamedIn, ownerChangeOf, taskMessageSnapshotOf, tasksNamedBy } from './task-realtime-rules';

const create = (content: unknown, name = 'Kova.Message') => ({ name, code: 'Message', event: 'Create', content });
const transferEvent = JSON.stringify({ event: 'RoomOwnerTransfer', content: { roomId: 'room-t1', memberId: 'e2', ownerId: 'e1' } });

describe('owner changes', () => {
  it.each([
    { name: 'room event message', envelope: create({ message: { type: 'Event', roomId: 'room-x', content: transferEvent } }), expected: { roomId: 'room-t1', memberId: 'e2', previousOwnerId: 'e1' } },
    { name: 'event without a type, room from the message', envelope: create({ roomId: 'room-t2', content: JSON.stringify({ event: 'RoomOwnerTransfer', content: { memberId: 'e3' } }) }), expected: { roomId: 'room-t2', memberId: 'e3', previousOwnerId: null } },
    { name: 'room-member notice', envelope: { name: 'Kova.Notice', code: 'RoomMember', event: 'OwnerTransfer', content: { roomId: 'room-t1', memberId: 'e2', ownerId: 'e1' } }, expected: { roomId: 'room-t1', memberId: 'e2', previousOwnerId: 'e1' } },
    { name: 'a text message', envelope: create({ message: { type: 'Text', roomId: 'room-t1', content: transferEvent } }), expected: null },
    { name: 'a notice without member', envelope: { name: 'Kova.Notice', code: 'RoomMember', event: 'OwnerTransfer', content: { roomId: 'room-t1' } }, expected: null },
    { name: 'unparseable content', envelope: create({ message: { type: 'Event', roomId: 'r', content: '{not json' } }), expected: null },
  ])('$name', ({ envelope, expected }) => {
    expect(ownerChangeOf(envelope)).toEqual(expected);
  });
});

describe('message snapshots and the task badge', () => {
  it.each([
    { name: 'text content', message: { roomId: 'room-t1', content: '{"text":"你好"}', sendTime: 5, unreadCount: 3 }, expected: { roomId: 'room-t1', preview: '你好', sendTime: 5, roomUnreadCount: 3 } },
    { name: 'owner transfer', message: { roomId: 'room-t1', content: transferEvent, sendTime: 6 }, expected: { preview: '負責人已轉移', roomUnreadCount: null } },
    { name: 'plain text', message: { roomId: 'room-t1', content: 'hi' }, expected: { preview: 'hi', sendTime: 99 } },
  ])('$name', ({ message, expected }) => {
    expect(taskMessageSnapshotOf(create({ message }), 99)).toMatchObject(expected);
  });

  it('has no snapshot without a room, and only for message creation', () => {
    expect(taskMessageSnapshotOf(create({ message: { content: 'x' } }))).toBeNull();
    expect(taskMessageSnapshotOf({ name: 'Kova.Message', code: 'Message', event: 'Update', content: { roomId: 'r', content: 'x' } })).toBeNull();
  });

  it.each([
    { content: { unread: { businessUnreadCount: 4 } }, expected: 4 },
    { content: { message: { unread: { businessUnreadCount: 2 } } }, expected: 2 },
    { content: { unread: { businessUnreadCount: -3 } }, expected: 0 },
    { content: { unread: {} }, expected: null },
  ])('badge from $content', ({ content, expected }) => {
    expect(businessUnreadOf(create(content, 'Kova.Notice'))).toBe(expected);
  });
});

describe('tasks named by other envelopes', () => {
  const tasks = [
    { id: 't1', taskRoomId: 'room-t1', customerRoomId: 'room-svc-1' },
    { id: 't2', taskRoomId: 'room-t2', relatedChatRoomId: 'room-svc-2' },
    { id: 't3', taskRoomId: 'room-t3' },
  ];
  it('finds ids at any depth, breadth first, and matches task, task room, customer room and related room', () => {
    const ids = idsNamedIn({ todo: { id: 'todo-1', roomId: 'room-svc-1' }, list: [{ data: { mainRoomId: 'room-svc-2' } }], name: 'room-t3' });
    expect([...ids].sort()).toEqual(['room-svc-1', 'room-svc-2', 'todo-1']);
    expect(tasksNamedBy(tasks, ids).map((t) => t.id)).toEqual(['t1', 't2']);
  });

  it('survives a cycle', () => {
    const content: Record<string, unknown> = { taskId: 't3' };
    content.self = content;
    expect(tasksNamedBy(tasks, idsNamedIn(content)).map((t) => t.id)).toEqual(['t3']);
  });
});
