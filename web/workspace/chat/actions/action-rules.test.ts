import { describe, expect, it } from 'vitest';
import type { ChatRoom } from '@/data/records';
import type { MessageBubble } from '../previews/message-bubble';
import { messageActionsFor, restrictedActionsOf, RECALL_WINDOW_MS, type ActionRoom } from './action-rules';
import { FORWARD_HISTORY_LIMIT, readForwardHistory, recordForwardHistory, withForwardedTargets } from './forward-history';
import { forwardToTargets } from './forward-run';
import { forwardFallbackInput, recentTargets, roomCandidates, taskCandidates, type ForwardTarget } from './forward-targets';
import { defaultTaskDueDate, defaultTaskName } from './message-defaults';
import { presetOf, reminderFor } from './reminder-presets';

const NOW = Date.UTC(2026, 5, 10, 4, 0, 0);
const sentAgo = (ms: number) => new Date(NOW - ms).toISOString();
const bubble = (fields: Partial<MessageBubble> & Pick<MessageBubble, 'type'>): MessageBubble =>
  ({ id: 'm1', timestamp: sentAgo(1000), isMine: true, direction: 'right', senderName: '我', status: 'sent', content: '你好', ...fields }) as MessageBubble;
const room = (roomType: ChatRoom['roomType'], fields: Partial<ChatRoom> = {}): ActionRoom => ({ roomType, ...fields });

describe('which actions a message offers', () => {
  it.each([
    ['own text in a brelo service room', bubble({ type: 'text' }), room('SERVICES', { channel: 'Brelo' }), ['copy', 'reply', 'forward', 'share', 'recall', 'createTask', 'createMemo']],
    ['own text recalled at 299999 ms', bubble({ type: 'text', timestamp: sentAgo(RECALL_WINDOW_MS - 1) }), room('SERVICE_MEMBER'), ['copy', 'reply', 'forward', 'share', 'recall', 'createMemo']],
    ['own text at 300001 ms', bubble({ type: 'text', timestamp: sentAgo(RECALL_WINDOW_MS + 1) }), room('SERVICE_MEMBER'), ['copy', 'reply', 'forward', 'share', 'createMemo']],
    ['a customer text older than 5 minutes in a LINE service room', bubble({ type: 'text', isMine: false, timestamp: sentAgo(RECALL_WINDOW_MS + 1) }), room('SERVICES', { channel: 'line' }), ['copy', 'reply', 'forward', 'share', 'createTask', 'createMemo']],
    ['own text in a LINE service room', bubble({ type: 'text' }), room('SERVICES', { channel: 'line' }), ['copy', 'reply', 'forward', 'share', 'createTask', 'createMemo']],
    ['own 4-minute-old image in a personal room', bubble({ type: 'image', timestamp: sentAgo(240_000) } as Partial<MessageBubble> & { type: 'image' }), room('PERSON'), ['forward', 'share', 'recall', 'createMemo']],
    ['own failed text in a team room', bubble({ type: 'text', status: 'failed' }), room('SERVICE_MEMBER'), ['copy', 'reply', 'forward', 'share', 'createMemo']],
    ['a voice message in a group', bubble({ type: 'voice', isMine: false } as Partial<MessageBubble> & { type: 'voice' }), room('GROUP'), ['reply', 'forward', 'createMemo']],
    ['a template card', bubble({ type: 'template' } as Partial<MessageBubble> & { type: 'template' }), room('SERVICES'), []],
    ['a system line', bubble({ type: 'system' }), room('SYSTEM'), []],
  ])('%s', (_name, message, where, keys) => {
    expect(messageActionsFor(message, where, { now: NOW })).toEqual(keys);
  });

  it('takes out tasks and memos for an anonymous contact and reply in a merged room', () => {
    const restricted = restrictedActionsOf(room('SERVICES', { contactType: 'Anonymous', mergeTargetRoomId: 'r2' }));
    expect(messageActionsFor(bubble({ type: 'text' }), room('SERVICES'), { now: NOW, restricted })).toEqual(['copy', 'forward', 'share']);
  });
});

const target = (id: string, type: 'chatroom' | 'task' = 'chatroom'): ForwardTarget => ({ type, id, name: id, description: '' });

describe('forward history', () => {
  it('puts new targets first, moves a target forwarded again to the front and keeps ten', () => {
    let history = withForwardedTargets([], 'm1', [target('a'), target('b'), target('c')], 1000);
    expect(history.map((e) => e.targetId)).toEqual(['a', 'b', 'c']);
    expect(history[0]!.id).toBe('forward-m1-chatroom-a-1000-0');
    history = withForwardedTargets(history, 'm2', [target('c')], 2000);
    expect(history.map((e) => e.targetId)).toEqual(['c', 'a', 'b']);
    for (let i = 0; i < 12; i += 1) history = withForwardedTargets(history, `m${i}`, [target(`r${i}`)], 3000 + i);
    expect(history).toHaveLength(FORWARD_HISTORY_LIMIT);
    expect(history[0]!.targetId).toBe('r11');
  });

  it('reads entries of another shape as nothing and an unreadable value as empty', () => {
    localStorage.setItem('chat.forwardHistory', JSON.stringify([{ id: 'x' }, { id: 'f', messageId: 'm', targetId: 't', targetType: 'task', timestamp: 5 }]));
    expect(readForwardHistory().map((e) => e.targetId)).toEqual(['t']);
    localStorage.setItem('chat.forwardHistory', '{not json');
    expect(readForwardHistory()).toEqual([]);
    recordForwardHistory('m', [target('r1')], 10);
    expect(readForwardHistory().map((e) => e.targetId)).toEqual(['r1']);
  });

  it('offers as recent only targets still offered, newest per target', () => {
    const history = withForwardedTargets(withForwardedTargets([], 'm1', [target('a'), target('gone')], 1), 'm2', [target('b'), target('a')], 2);
    expect(recentTargets(history, [target('a'), target('b')]).map((t) => t.id)).toEqual(['b', 'a']);
  });
});

describe('forwarding to several targets', () => {
  it('tries every target; the failed ones are all that is left', async () => {
    const sent: string[] = [];
    const outcome = await forwardToTargets(
      [target('r1'), { ...target('t1', 'task'), roomId: 'task-room-1' }, target('r3')],
      'm1',
      (roomId) => ({ roomId, type: 'text', text: 'hi' }),
      async ({ roomId, fallbackInput }) => {
        sent.push(`${roomId}:${fallbackInput.roomId}`);
        if (roomId === 'task-room-1') throw new Error('房間已關閉');
      },
    );
    expect(sent).toEqual(['r1:r1', 'task-room-1:task-room-1', 'r3:r3']);
    expect(outcome.succeeded.map((t) => t.id)).toEqual(['r1', 'r3']);
    expect(outcome.failed.map((f) => [f.target.id, (f.error as Error).message])).toEqual([['t1', '房間已關閉']]);
  });

  it.each([
    ['a text', { type: 'text', content: '你好' }, { type: 'text', text: '你好' }],
    ['an image', { type: 'image', imageUrl: 'https://cdn/x.png', thumbnailUrl: 'https://cdn/t.png' }, { type: 'image', attachment: { fileUrl: 'https://cdn/x.png', thumbnailUrl: 'https://cdn/t.png' } }],
    ['a video at a local object address', { type: 'video', videoUrl: 'blob:kova://localhost/1', thumbUrl: '' }, null],
    ['a file without an address', { type: 'file', fileName: 'a.pdf', fileUrl: '' }, null],
    ['a location', { type: 'location', latitude: 1, longitude: 2 }, null],
  ])('fallback input of %s', (_name, fields, expected) => {
    const input = forwardFallbackInput(bubble(fields as Partial<MessageBubble> & Pick<MessageBubble, 'type'>), 'r9');
    if (expected === null) expect(input).toBeNull();
    else expect(input).toMatchObject({ roomId: 'r9', ...expected });
  });
});

describe('forward candidates', () => {
  const scope = { tenantId: 'T1', serviceNumberId: 'SN1', role: 'secretary' as const, ownIds: new Set(['e1']) };
  const r = (id: string, fields: Partial<ChatRoom>) => ({ id, name: id, roomType: 'SERVICES', lastMessage: '', ...fields }) as ChatRoom;

  it('splits LINE groups off and drops robot, system, hidden, other-team, dissolved and task rooms', () => {
    const { chatrooms, lineGroups } = roomCandidates([
      r('svc', {}), r('robot', { sessionStatus: 'RobotActive' }), r('sys', { roomType: 'SYSTEM' }), r('hidden', { hiddenToSecretary: true }),
      r('other-team', { tenantId: 'T2' }), r('other-sn', { serviceNumberId: 'SN2' }), r('team', { roomType: 'SERVICE_MEMBER' }),
      r('task', { roomType: 'BUSINESS' }), r('line', { roomType: 'LINE_GROUP' }), r('line-gone', { roomType: 'LINE_GROUP', lastMessage: '群組已解散' }),
      r('line-bff', { roomType: 'GROUP', bffType: 'LineGroup' }), r('svc', {}),
    ], scope);
    expect(chatrooms.map((x) => x.id)).toEqual(['svc', 'team']);
    expect(lineGroups.map((x) => x.id)).toEqual(['line', 'line-bff']);
  });

  it('offers the user’s open tasks, without those tied to a held room that is not offered', () => {
    const task = (id: string, fields: Record<string, unknown>) => ({ id, taskName: id, status: 'in_progress', members: [], ...fields }) as never;
    const tasks = taskCandidates(
      [task('mine', { ownerId: 'e1' }), task('member', { members: [{ id: 'e1' }] }), task('others', { ownerId: 'e2' }), task('archived', { ownerId: 'e1', status: 'Delete' }), task('hidden-room', { ownerId: 'e1', customerRoomId: 'robot' })],
      new Set(['robot', 'svc']),
      new Set(['svc']),
      scope,
    );
    expect(tasks.map((t: { id: string }) => t.id)).toEqual(['mine', 'member']);
  });
});

describe('defaults of tasks and reminders', () => {
  it('a task from a message sent now is due in seven days at 18:00 local time', () => {
    const due = defaultTaskDueDate(new Date(2026, 11, 28, 23, 59));
    expect([due.getFullYear(), due.getMonth(), due.getDate(), due.getHours(), due.getMinutes()]).toEqual([2027, 0, 4, 18, 0]);
    expect(defaultTaskName('  ' + '一'.repeat(40))).toBe('一'.repeat(30));
  });

  it.each([
    ['10min', 10],
    ['1hour', 60],
    ['1day', 1440],
    ['1month', 43200],
  ] as const)('preset %s counts from now, not from an older reminder', (preset, minutes) => {
    const older = new Date(NOW + 3 * 86_400_000);
    const set = reminderFor(preset, older, NOW)!;
    expect(set.getTime()).toBe(NOW + minutes * 60_000);
    expect(presetOf(set, NOW + 4 * 60_000)).toBe(preset);
  });

  it.each([
    [null, 'none'],
    [new Date(NOW + 30 * 60_000), 'custom'],
    [new Date(NOW + 66 * 60_000), 'custom'],
    [new Date(NOW + 64 * 60_000), '1hour'],
  ])('a reminder at %j shows as %s', (reminder, preset) => {
    expect(presetOf(reminder, NOW)).toBe(preset);
  });
});
