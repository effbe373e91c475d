import { describe, expect, it } from 'vitest';
import type { CrmClient, TaskItem } from '@/data/records';
import { buildResults, dateText, emptyAnswers, fileKindIcon, fileSizeText, highlightMatches, messageToken, tabNeedsLongerQuery } from './search-rules';
import { isSearchShortcut } from './use-search-shortcut';

const marks = (text: string, query: string) => highlightMatches(text, query).filter((p) => p.match).map((p) => p.text);

describe('highlighting', () => {
  it.each([
    ['a+b and A+B', 'a+b', ['a+b', 'A+B']],
    ['100% sure, 100 percent', '%', ['%']],
    ['snake_case', '_', ['_']],
    ['C:\\path\\to', '\\', ['\\', '\\']],
    ['f(x) = (y)', '(', ['(', '(']],
    ['訂單編號是 A1024，訂單已出貨', '訂單', ['訂單', '訂單']],
    ['no match here', 'zzz', []],
    ['blank query', '   ', []],
  ])('%j marks %j literally', (text, query, marked) => expect(marks(text, query)).toEqual(marked));

  it('keeps the whole text in order', () => {
    expect(highlightMatches('ab-AB', 'ab').map((p) => p.text).join('')).toBe('ab-AB');
  });
});

describe('query length per tab', () => {
  it.each([
    ['messages', 'a', true],
    ['files', '😀', true],
    ['messages', 'ab', false],
    ['all', 'a', false],
    ['customers', 'a', false],
  ] as const)('%s with %j asks for more: %j', (tab, query, more) => expect(tabNeedsLongerQuery(tab, query)).toBe(more));
});

describe('rows and counts', () => {
  it('counts messages by matching message, customers by person; "all" is the sum', () => {
    const answers = emptyAnswers();
    answers.customers = [{ id: 'c1', name: ' 王小明 ', alias: '小明' } as CrmClient];
    answers.messages = [
      { roomId: 'r1', roomName: '甲', messageCount: 3, messages: [] },
      { roomId: 'r2', roomName: '乙', messageCount: 2, messages: [] },
    ];
    answers.tasks = [{ id: 't1', taskName: '任務', status: 'completed', taskRoomId: 'tr' } as unknown as TaskItem];
    const built = buildResults(answers, (done) => (done ? '已完成' : '進行中'), (n) => `${n} 則相關消息`);
    expect(built.groupCounts).toEqual({ customers: 1, messages: 5, tasks: 1, todos: 0, files: 0 });
    expect(built.counts.all).toBe(7);
    expect(built.groups.customers[0]).toMatchObject({ title: '小明', metadata: { originalName: '王小明' } });
    expect(built.groups.messages[1]).toMatchObject({ id: 'r2', subtitle: '2 則相關消息' });
    expect(built.groups.tasks[0]!.subtitle).toBe('已完成');
  });
});

describe('small texts', () => {
  it.each([
    [undefined, ''],
    [0, ''],
    [512, '512 B'],
    [1536, '2 KB'],
    [5 * 1_048_576, '5 MB'],
  ])('size %j is %j', (size, text) => expect(fileSizeText(size)).toBe(text));

  it.each([
    ['report.PDF', undefined, undefined, 'pdf'],
    ['photo', undefined, 'image/png', 'image'],
    ['https://localhost', undefined, undefined, 'link'],
    ['網址', undefined, undefined, 'link'],
    ['clip.mov', undefined, undefined, 'video'],
    ['voice.m4a', undefined, undefined, 'audio'],
    ['sheet.xlsx', undefined, undefined, 'spreadsheet'],
    ['notes.txt', undefined, undefined, 'text'],
    ['archive.zip', undefined, undefined, 'archive'],
    ['unknown.bin', undefined, undefined, 'default'],
  ])('file %j (%j, %j) is %s', (name, media, mime, kind) => expect(fileKindIcon(name, media, mime)).toBe(kind));

  it('dates are local year/month/day, an invalid one is a dash; the token names room, message, sequence and time', () => {
    expect(dateText(new Date(2026, 0, 5, 9, 7).getTime(), true)).toBe('2026/01/05 09:07');
    expect(dateText(Number.NaN)).toBe('—');
    expect(messageToken('r', 'm', undefined, 5)).toBe('r:m:no-seq:5');
  });

  it.each([
    [{ key: 'k', ctrlKey: true, metaKey: false, altKey: false, shiftKey: false }, true],
    [{ key: 'K', ctrlKey: false, metaKey: true, altKey: false, shiftKey: false }, true],
    [{ key: 'k', ctrlKey: false, metaKey: false, altKey: false, shiftKey: false }, false],
    [{ key: 'k', ctrlKey: true, metaKey: false, altKey: true, shiftKey: false }, false],
  ])('shortcut %j: %j', (event, taken) => expect(isSearchShortcut(event)).toBe(taken));
});
