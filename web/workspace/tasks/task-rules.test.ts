import { describe, expect, it, vi } from 'vitest';
import {
  avatarFallbackText, avatarHashColor, CUSTOMER_AVATAR_PALETTE, dueDateText, taskLastMessageLine, taskPeopleDirectory, taskStatusColor,
  TASK_STATUS_COLORS, unreadBadgeText,
} from './task-card-rules';
import { splitTasks, type SortableTask } from './task-sorting';
import { chooseCandidates, cleanCandidates, readTaskMemberCandidates, type CandidateSources, type MemberCandidate } from './member-candidates';
import { mergeServiceAssistants, readServiceAssistants, type ServiceAssistant } from './service-assistants';

const NOW = new Date(2026, 5, 10, 12, 0, 0).getTime();
const MIN = 60_000;
const DAY = 86_400_000;

describe('taskStatusColor', () => {
  it.each([
    ['due in exactly 3 days', 'in_progress', NOW + 3 * DAY, TASK_STATUS_COLORS.dueSoon],
    ['due in 3 days and a minute', 'in_progress', NOW + 3 * DAY + MIN, TASK_STATUS_COLORS.normal],
    ['due in a minute', 'in_progress', NOW + MIN, TASK_STATUS_COLORS.dueSoon],
    ['due right now', 'in_progress', NOW, TASK_STATUS_COLORS.normal],
    ['a minute overdue', 'in_progress', NOW - MIN, TASK_STATUS_COLORS.overdue],
    ['completed and overdue', 'completed', NOW - DAY, TASK_STATUS_COLORS.completed],
    ['without a due date', 'in_progress', null, TASK_STATUS_COLORS.normal],
  ] as const)('%s', (_name, status, due, color) => {
    expect(taskStatusColor({ id: 't', status, dueDate: due === null ? undefined : new Date(due) }, NOW)).toBe(color);
  });
});

describe('card texts', () => {
  it.each([
    [new Date(2026, 0, 5, 18, 0), '2026/01/05'],
    [undefined, '-'],
    ['not a date', '-'],
  ])('due date %j', (due, text) => {
    expect(dueDateText(due as Date | undefined)).toBe(text);
  });

  it.each([
    ['王 小明', '王小'],
    ['  ', '?'],
    ['😀x', '😀x'],
    [undefined, '?'],
  ])('fallback text of %j', (name, text) => {
    expect(avatarFallbackText(name)).toBe(text);
  });

  it.each([
    [0, null],
    [5, '5'],
    [99, '99'],
    [100, '99+'],
  ])('unread %i', (count, text) => {
    expect(unreadBadgeText(count)).toBe(text);
  });

  it('colours by the Java string hash, also when it overflows to a negative number', () => {
    // "polygenelubricants".hashCode() is Integer.MIN_VALUE: its absolute value must still index the palette.
    expect(avatarHashColor('polygenelubricants')).toBe(CUSTOMER_AVATAR_PALETTE[2 ** 31 % 12]);
    expect(avatarHashColor('ab')).toBe(CUSTOMER_AVATAR_PALETTE[(97 * 31 + 98) % 12]);
  });

  it('lists the people once, customer first, keyed by id, else by name', () => {
    const directory = taskPeopleDirectory(
      { id: 't', status: 'in_progress', customerId: 'c1', customerName: '王小明', ownerId: 'e1', ownerName: '陳經理', members: [{ id: 'e1', name: '陳經理', role: 'owner' }] },
      [{ name: '林秘書' }, { name: '林秘書' }, { id: 'c1', name: '別名' }],
    );
    expect(directory.map((p) => p.name)).toEqual(['王小明', '陳經理', '林秘書']);
  });

  it.each([
    ['the preview of the raw last message', { lastMessageRaw: ' 你好 ', lastMessage: '舊的' }, '你好'],
    ['the newest message with text, with its sender', { messages: [{ content: '第一則', text: '', senderName: 'A' }, { content: '  ', text: '最後', senderName: '小美' }] }, '小美: 最後'],
    ['nothing', { messages: [] }, null],
  ])('last line: %s', (_name, fields, line) => {
    const task = { id: 't', status: 'in_progress' as const, ...fields } as Parameters<typeof taskLastMessageLine>[0];
    expect(taskLastMessageLine(task, { directory: [] })).toBe(line);
  });
});

describe('task order', () => {
  const task = (id: string, fields: Partial<SortableTask>): SortableTask & { id: string } => ({
    id, status: 'in_progress', isPinned: false, unreadCount: 0, lastUpdateTime: new Date(NOW), ...fields,
  });

  it('puts pinned tasks first by due date, undated pinned ones after them, then the rest', () => {
    const { open } = splitTasks([
      task('plain-early', { dueDate: new Date(NOW + DAY) }),
      task('pinned-undated', { isPinned: true }),
      task('pinned-late', { isPinned: true, dueDate: new Date(NOW + 5 * DAY) }),
      task('pinned-early', { isPinned: true, dueDate: new Date(NOW + 2 * DAY) }),
      task('plain-undated-new', { lastUpdateTime: new Date(NOW + MIN) }),
      task('plain-undated-old', { lastUpdateTime: new Date(NOW - MIN) }),
    ]);
    expect(open.map((t) => t.id)).toEqual(['pinned-early', 'pinned-late', 'pinned-undated', 'plain-early', 'plain-undated-new', 'plain-undated-old']);
  });

  it('puts completed tasks with unread messages first, then the most recently completed', () => {
    const { completed, open } = splitTasks([
      task('old', { status: 'completed', completedAt: new Date(NOW - DAY) }),
      task('unread', { status: 'completed', completedAt: new Date(NOW - 2 * DAY), unreadCount: 2 }),
      task('recent', { status: 'completed', completedAt: new Date(NOW) }),
      task('updated-only', { status: 'completed', lastUpdateTime: new Date(NOW - MIN) }),
    ]);
    expect(open).toEqual([]);
    expect(completed.map((t) => t.id)).toEqual(['unread', 'recent', 'updated-only', 'old']);
  });
});

const assistant = (id: string, name: string, avatar = ''): ServiceAssistant => ({
  id, name, avatar, description: '', mode: 'one_to_one', source: 'custom', status: 'active', version: '', lastUpdated: '',
});
const person = (id: string, name: string, avatar = '', accountId = ''): MemberCandidate => ({ id, name, avatar, accountId, role: 'member' });

describe('member candidates', () => {
  it('drops repeats and assistants by id, prefix or name with the assistant avatar (or none)', () => {
    const assistants = [assistant('a1', '小幫手', 'av-bot')];
    const cleaned = cleanCandidates(
      [
        person('e1', '陳經理'),
        person('e1', '陳經理 (重複)'),
        person('a1', '某人'),
        person('e2', '某人', '', 'asst-a1'),
        person('ASSISTANT-9', '機器'),
        person('e3', '小幫手', 'av-bot'),
        person('e4', ' 小幫手 '),
        person('e5', '小幫手', 'av-person'),
      ],
      assistants,
    );
    expect(cleaned.map((c) => c.id)).toEqual(['e1', 'e5']);
  });

  it.each([
    ['the first source with someone not excluded', [[person('a', 'A')], [person('b', 'B')]], ['a'], ['b']],
    ['the first non-empty one when everybody is excluded', [[], [person('a', 'A')], [person('b', 'B')]], ['a', 'b'], ['a']],
    ['the last when all are empty', [[], [], []], [], []],
  ])('chooses %s', (_name, sources, excluded, ids) => {
    expect(chooseCandidates(sources as MemberCandidate[][], new Set(excluded as string[])).map((c) => c.id)).toEqual(ids);
  });

  const sources = (over: Partial<CandidateSources> = {}): CandidateSources => ({
    serviceNumberMembers: async () => [{ memberId: 'm1', name: ' 小明 ', status: 'Enable' }, { memberId: 'm2', name: '離職', status: 'Disable' }],
    memberRoomMembers: async () => [{ memberId: 'r1', name: '房間成員', type: 'User' }, { memberId: 'bot', name: '機器', type: 'Assistant' }],
    employees: async () => [{ id: 'e1', accountId: 'acc-1', name: '' }],
    assistants: async () => [],
    refreshTeam: async () => undefined,
    ...over,
  });

  it('reads the service number members first, naming them by trimmed name, else account id', async () => {
    expect(await readTaskMemberCandidates(sources(), { id: 'sn', memberRoomId: 'mr' })).toEqual([person('m1', '小明')]);
    const employeesOnly = sources({ serviceNumberMembers: async () => [], memberRoomMembers: async () => [] });
    expect(await readTaskMemberCandidates(employeesOnly, { id: 'sn', memberRoomId: 'mr' })).toEqual([person('e1', 'acc-1', '', 'acc-1')]);
  });

  it('reads the team afresh once when nobody is left to add, and answers nothing on failure', async () => {
    let refreshed = false;
    const refreshTeam = vi.fn(async () => {
      refreshed = true;
    });
    const later = sources({ serviceNumberMembers: async () => [], memberRoomMembers: async () => [], employees: async () => (refreshed ? [{ id: 'e9', name: '新同事' }] : []), refreshTeam });
    expect((await readTaskMemberCandidates(later, { id: 'sn', memberRoomId: '' })).map((c) => c.id)).toEqual(['e9']);
    expect(refreshTeam).toHaveBeenCalledTimes(1);
    const failing = sources({ employees: async () => Promise.reject(new Error('down')) });
    expect(await readTaskMemberCandidates(failing, { id: 'sn', memberRoomId: 'mr' })).toEqual([]);
  });
});

describe('service assistants', () => {
  it('maps usable assistants and drops disabled or unpaid ones', () => {
    const entries = mergeServiceAssistants(
      [
        { id: 'a1', name: ' 客服機器人 ', status: 'Active', responseMode: 'accumulate', source: 'custom', updateTime: new Date(2026, 2, 4, 10).getTime(), avatarId: 'av1' },
        { id: 'a2', name: '未付款', status: 'active', paymentStatus: 'UNPAID' },
        { id: 'a3', name: '停用', status: 'disabled' },
        { id: 'a4', name: '', status: 'enable', responseMode: 'other', description: ' 說明 ' },
      ],
      [{ id: 'asst-x', name: '身份', type: 'Boss' }],
    );
    expect(entries).toEqual([
      { id: 'a1', name: '客服機器人', description: '', mode: 'accumulate', source: 'custom', status: 'active', version: '', lastUpdated: '2026-03-04', avatar: 'av1' },
      { id: 'a4', name: 'a4', description: '說明', mode: 'listen_only', source: 'subscribed', status: 'active', version: '', lastUpdated: '', avatar: '' },
    ]);
  });

  it('falls back to the assistant identities when no assistant is usable, and reads nothing without a service number', async () => {
    const source = {
      listAssistants: vi.fn(async () => [{ id: 'a2', name: 'x', status: 'disabled' }]),
      listIdentities: vi.fn(async () => [{ id: 'b1', name: '商務', type: 'Boss' }, { id: 'i1', name: '助理', type: 'Assistant', avatarId: 'av' }, { id: 'ASST-2', name: '舊助理' }]),
    };
    expect((await readServiceAssistants(source, 'sn')).map((a) => [a.id, a.mode, a.source, a.status])).toEqual([
      ['i1', 'one_to_one', 'subscribed', 'active'],
      ['ASST-2', 'one_to_one', 'subscribed', 'active'],
    ]);
    expect(await readServiceAssistants(source, '  ')).toEqual([]);
    expect(source.listAssistants).toHaveBeenCalledTimes(1);
  });
});
