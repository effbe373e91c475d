import { describe, expect, it } from 'vitest';
import type { RoomFilterItem } from '@/data/local/chat/message-search';
import type { TodoItem } from '@/data/records';
import { filterSize, isDisplayable, isSelectable, normalizeLink, roomMemos, toggleSelection } from './filter-rules';
import { activeTabOf, isNewChoice, keptTab, ownPageOf, panelTabs } from './panel-tabs';

describe('right-panel tabs', () => {
  const apps = [{ appId: 'crm', title: 'CRM' }];
  it('puts the own panel first, then the five filter tabs, then the mini-apps', () => {
    expect(panelTabs('groupMembers', apps).map((t) => t.id)).toEqual(['groupMembers', 'filter:photo', 'filter:video', 'filter:link', 'filter:file', 'filter:todo', 'app:crm']);
  });

  it.each([
    ['the seed\'s active tab', { seed: { activeTab: 'filter:link', tabs: ['filter:file'] }, activeFilter: 'filter:video' }, 'filter:link'],
    ['the seed\'s first tab', { seed: { tabs: ['filter:file'] }, activeFilter: 'filter:video' }, 'filter:file'],
    ['the seed over the tab the room was left on', { seed: { activeTab: 'filter:photo' }, remembered: 'filter:link' }, 'filter:photo'],
    ['the tab the room was left on', { remembered: 'filter:link', activeFilter: 'filter:video', activeMiniApp: 'app:crm' }, 'filter:link'],
    ['the active filter tab when the remembered one is gone', { remembered: 'app:gone', activeFilter: 'filter:video' }, 'filter:video'],
    ['the active filter tab', { activeFilter: 'filter:video', activeMiniApp: 'app:crm' }, 'filter:video'],
    ['the active mini-app', { activeMiniApp: 'app:crm' }, 'app:crm'],
    ['the own panel when nothing is named', {}, 'customer'],
    ['the own panel when the seed names a tab that is not there', { seed: { activeTab: 'app:gone' } }, 'customer'],
  ])('shows %s', (_what, choice, expected) => {
    expect(activeTabOf(panelTabs('customer', apps), choice)).toBe(expected);
  });

  it.each([
    ['the team home remembered on its "settings" page', 'teamHome', 'settings', 'settings'],
    ['the team home remembered on a filter tab', 'teamHome', 'filter:photo', undefined],
    ['the team home with nothing remembered', 'teamHome', undefined, undefined],
    ['a customer\'s panel, which has no pages of its own', 'customer', 'settings', undefined],
  ] as const)('%s shows the own page %j', (_what, panel, remembered, page) => {
    expect(ownPageOf(panel, panelTabs(panel, apps), remembered)).toBe(page);
  });

  it.each([
    ['a filter tab chosen over the own tab', 'filter:photo', undefined, true],
    ['the own tab while nothing is remembered', 'teamHome', undefined, false],
    ['the own tab of a team home remembered on its page', 'teamHome', 'settings', false],
    ['the own tab chosen after a filter tab', 'teamHome', 'filter:photo', true],
    ['the remembered tab itself', 'app:crm', 'app:crm', false],
  ])('%s is news to the page: %s', (_what, shown, remembered, expected) => {
    expect(isNewChoice(panelTabs('teamHome', apps), shown, remembered)).toBe(expected);
  });

  it('falls back to the own panel when the shown tab disappears (a closed mini-app)', () => {
    expect(keptTab(panelTabs('teamHome', apps), 'app:crm')).toBe('app:crm');
    expect(keptTab(panelTabs('teamHome'), 'app:crm')).toBe('teamHome');
  });
});

describe('filter selection', () => {
  it('takes nine and refuses the tenth without changing the selection', () => {
    let selected: string[] = [];
    for (let i = 1; i <= 9; i += 1) {
      const change = toggleSelection(selected, `p${i}`);
      expect(change.refused).toBe(false);
      selected = change.selected;
    }
    const tenth = toggleSelection(selected, 'p10');
    expect(tenth).toEqual({ selected, refused: true });
    // Unselecting makes room again.
    const fewer = toggleSelection(selected, 'p3').selected;
    expect(toggleSelection(fewer, 'p10')).toEqual({ selected: [...fewer, 'p10'], refused: false });
  });

  it.each([
    ['photo', true], ['video', true], ['file', true], ['link', false],
  ] as const)('a %s item is selectable: %s', (kind, expected) => expect(isSelectable({ kind })).toBe(expected));

  const item = (fields: Partial<RoomFilterItem>): RoomFilterItem => ({ id: 'i', kind: 'photo', messageId: 'm', roomId: 'r', createdAt: 0, ...fields });
  it.each([
    ['a photo with only a thumbnail', item({ thumbnailUrl: 'https://x/t.jpg' }), true],
    ['a photo without any source', item({}), false],
    ['a link with its address', item({ kind: 'link', url: 'example.com' }), true],
    ['a file with only a thumbnail', item({ kind: 'file', thumbnailUrl: 'https://x/t.jpg' }), false],
    ['a file with a file id', item({ kind: 'file', fileId: 'f1' }), true],
  ])('%s is displayable: %s', (_what, value, expected) => expect(isDisplayable(value)).toBe(expected));
});

describe('filter rows', () => {
  it.each([
    ['https://kova.example/a', 'https://kova.example/a'],
    ['HTTP://kova.example', 'HTTP://kova.example'],
    ['mailto:a@b.c', 'mailto:a@b.c'],
    ['tel:+886212345678', 'tel:+886212345678'],
    ['ftp://files.example', 'ftp://files.example'],
    ['//cdn.example/x', 'https://cdn.example/x'],
    ['www.kova.example/path', 'https://www.kova.example/path'],
    ['javascript:alert(1)', 'https://javascript:alert(1)'],
    ['  ', ''],
  ])('the link %j opens at %j', (raw, expected) => expect(normalizeLink(raw)).toBe(expected));

  it.each([
    [0, '0 B'], [1023, '1023 B'], [1024, '1.0 KB'], [10 * 1024 - 52, '9.9 KB'], [10 * 1024, '10 KB'], [1024 * 1024 * 2.5, '2.5 MB'], [1024 * 1024 * 12.4, '12 MB'], [undefined, ''], [-1, ''],
  ])('%s bytes read %j', (bytes, expected) => expect(filterSize(bytes)).toBe(expected));

  it('lists the room\'s memos newest first, in progress before completed, without deleted ones', () => {
    const memo = (id: string, updated: number, fields: Partial<TodoItem> = {}): TodoItem => ({
      id, content: id, createdAt: new Date(0), updatedAt: new Date(updated), status: 'pending', relatedChatRoomId: 'room-1', ...fields,
    });
    const memos = roomMemos([
      memo('old', 1), memo('new', 3), memo('done', 2, { status: 'completed' }), memo('gone', 4, { deleteTime: new Date(5) }), memo('other', 9, { relatedChatRoomId: 'room-2' }),
    ], 'room-1');
    expect({ inProgress: memos.inProgress.map((m) => m.id), completed: memos.completed.map((m) => m.id) }).toEqual({ inProgress: ['new', 'old'], completed: ['done'] });
  });
});
