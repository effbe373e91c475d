import { describe, expect, it } from 'vitest';
import type { ChatRoom } from '@/data/records';
import { windowNoticeOf } from './use-window-notices';
import { isRoomMergedError, mergeTargetOf, placeholderKeyOf, readOnlyStateOf } from './window-rules';

type Facts = Pick<ChatRoom, 'roomType' | 'status' | 'mergeTargetRoomId'>;
const room = (roomType: ChatRoom['roomType'], extra: Partial<Facts> = {}): Facts => ({ roomType, status: 'serving', ...extra });

describe('read-only states', () => {
  it.each([
    ['a merged service room', room('SERVICES', { mergeTargetRoomId: ' r-target ' }), { kind: 'merged', targetRoomId: 'r-target' }],
    // Merging wins over every other state.
    ['a merged LINE group that was also left', room('LINE_GROUP', { status: 'Delete', mergeTargetRoomId: 'r2' }), { kind: 'merged', targetRoomId: 'r2' }],
    ['a LINE group the team left', room('LINE_GROUP', { status: 'Delete' }), { kind: 'lineGroupLeft' }],
    ['an archived task room', room('BUSINESS', { status: 'Delete' }), { kind: 'taskArchived' }],
    ['a blank merge target', room('SERVICES', { mergeTargetRoomId: '   ' }), null],
    ['a dissolved group that is not a LINE group', room('GROUP', { status: 'Delete' }), null],
    ['a live task room', room('BUSINESS'), null],
  ] as const)('%s', (_name, facts, expected) => {
    expect(readOnlyStateOf(facts)).toEqual(expected);
  });

  it('a task deleted remotely makes its room read-only', () => {
    expect(readOnlyStateOf(room('BUSINESS'), { taskDeleted: true })).toEqual({ kind: 'taskArchived' });
  });
});

describe('placeholders', () => {
  it.each([
    [room('SERVICES'), { consultOpen: true }, 'chat:input.aiConsultPlaceholder'],
    [room('SERVICE_MEMBER'), { consultOpen: true }, 'chat:input.defaultPlaceholder'],
    [room('BUSINESS'), {}, 'tasks:view.inputPlaceholder'],
    [room('SERVICES'), {}, 'chat:input.defaultPlaceholder'],
  ] as const)('%o → %s', (facts, options, key) => {
    expect(placeholderKeyOf(facts, options)).toBe(key);
  });
});

describe('a send refused because the room was merged', () => {
  it.each([
    [{ message: 'ROOM_MERGED' }, true],
    [{ code: ' room_merged ' }, true],
    [Object.assign(new Error('x'), { name: 'ROOM_MERGED' }), true],
    [{ message: 'ROOM_MERGED_LATER' }, false],
    [new Error('发送讯息失败'), false],
    [null, false],
  ])('%o → %s', (error, merged) => {
    expect(isRoomMergedError(error)).toBe(merged);
  });

  it('goes to the target the error names, else to the one the room knows', () => {
    expect(mergeTargetOf({ targetRoomId: 'a', mergeTargetRoomId: 'b', roomId: 'c' }, { mergeTargetRoomId: 'd' })).toBe('a');
    expect(mergeTargetOf({ mergeTargetRoomId: ' ', roomId: 'c' }, { mergeTargetRoomId: 'd' })).toBe('c');
    expect(mergeTargetOf({ message: 'ROOM_MERGED' }, { mergeTargetRoomId: 'd' })).toBe('d');
    expect(mergeTargetOf({ message: 'ROOM_MERGED' }, undefined)).toBeNull();
  });
});

describe('pushed notices a window answers', () => {
  const notice = (code: string, event: string, roomId = 'r1') => ({ name: 'Kova.Notice', code, event, content: { roomId } });
  it.each([
    [notice('Room', 'Dismiss'), false, 'dissolved'],
    [notice('Room', 'Dismiss', 'other'), false, null],
    [notice('Session', 'TransferStart', 'any'), true, 'handover'],
    [notice('Session', 'TransferComplete'), false, 'service'],
    [notice('Session', 'TransferComplete', 'other'), false, null],
    [notice('Session', 'AgentStart', 'other'), true, null],
    [{ ...notice('Room', 'Dismiss'), name: 'Kova.Message' }, false, null],
    ['not an envelope', true, null],
  ] as const)('%o in a team room: %s → %s', (envelope, teamRoom, expected) => {
    expect(windowNoticeOf(envelope, 'r1', teamRoom)).toBe(expected);
  });
});
