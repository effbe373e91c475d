import { describe, expect, it } from 'vitest';
import type { ChatMessage, RoomMember } from '@/data/records';
import { imageBubbleSize, voiceBubbleWidth, voiceSecondsText } from './bubble-sizes';
import { durationText, fileSizeText, fileTypeLabel, shortFileName } from './file-card';
import { shallow } from 'zustand/shallow';
import type { ChatRoom } from '@/data/records';
import { bubbleContextOf, bubbleRoomOf, buildListItems, buildRows, createBubbleCache, dateLabel, firstUnreadMessageId, sameRow, type Identity, type ListRow, type ListTexts } from './list-items';
import { newSinceLeaving } from './NewMessageTip';
import { readStateOf, type ReadStateTexts } from './read-state';
import { cutQuote } from './bubbles/ReplyQuote';
import { avatarFallbackText } from './bubbles/SenderAvatar';
import { anchorAt, rowsToRender, topAfterPrepend, topForAnchor } from './scroll-rules';
import type { MessageBubble } from '../previews/message-bubble';
import type { UploadItem } from './uploads';

const TEXTS: ListTexts = { today: '今天', yesterday: '昨天', systemSender: '系统', deletedOriginal: '原消息已删除', card: '[卡片]' };
const ME: Identity = { ids: new Set(['me-1', 'me-acc']), name: '小王' };
const T0 = new Date(2026, 11, 16, 10, 0, 0).getTime();

let seq = 0;
function msg(patch: Partial<ChatMessage>): ChatMessage {
  seq += 1;
  return { id: `m${seq}`, roomId: 'r1', sender: 'customer', senderId: 'c1', senderName: 'Amy', type: 'text', text: `hi ${seq}`, createdAt: T0 + seq * 1000, status: 'sent', ...patch };
}
const items = (messages: ChatMessage[], roomType = 'SERVICES') =>
  buildListItems(messages, { roomType, roomOwnerId: 'c1', currentUserIds: ME.ids, currentUserName: ME.name }, ME, [], TEXTS);

describe('picture and voice sizes', () => {
  it.each([
    ['tall long picture', 100, 1000, { width: 168, height: 720 }],
    ['landscape picture', 1000, 500, { width: 320, height: 160 }],
    ['portrait picture', 500, 1000, { width: 160, height: 320 }],
    ['small picture grows to the box', 32, 16, { width: 320, height: 160 }],
    ['wide long picture', 3000, 100, { width: 560, height: 168 }],
    ['no size', undefined, undefined, { width: 320, height: 320 }],
    ['one side missing', 800, 0, { width: 320, height: 320 }],
  ])('%s', (_name, width, height, size) => {
    expect(imageBubbleSize(width, height)).toEqual(size);
  });

  it('a picture flagged long keeps the long layout', () => {
    expect(imageBubbleSize(400, 600, true)).toEqual({ width: 400, height: 600 });
  });

  it.each([
    [undefined, 140, '0"'],
    [1, 140, '1"'],
    [30.4, 140 + (100 * 29.4) / 59, '30"'],
    [60, 240, '60"'],
    [300, 240, '300"'],
    [0, 140, '0"'],
  ])('voice of %s s is %s px wide', (duration, width, label) => {
    expect(voiceBubbleWidth(duration)).toBeCloseTo(width, 6);
    expect(voiceSecondsText(duration)).toBe(label);
  });
});

describe('file cards', () => {
  it.each([
    ['report.pptx', undefined, 'PPT'],
    ['a.DOC', undefined, 'DOC'],
    ['sheet.xlsx', undefined, 'XLS'],
    ['x.pdf', undefined, 'PDF'],
    ['backup.7z', undefined, 'ZIP'],
    ['photo.JPEG', undefined, 'IMG'],
    ['clip.mov', undefined, 'VID'],
    ['memo.m4a', undefined, 'AUD'],
    ['data.sqlite3', undefined, 'SQLI'],
    ['README', 'image/png', 'IMG'],
    ['README', 'audio/ogg', 'AUD'],
    ['README', undefined, 'FILE'],
  ])('%s (%s) is %s', (name, mime, label) => {
    expect(fileTypeLabel(name, mime)).toBe(label);
  });

  it.each([
    ['', '未命名文件'],
    ['   ', '未命名文件'],
    ['short.pdf', 'short.pdf'],
    ['exactly-twenty-five-c.txt', 'exactly-twenty-five-c.txt'],
    ['a-very-long-quarterly-report-final.pdf', 'a-very-long-quarte...pdf'],
    ['a-very-long-name-without-extension', 'a-very-long-name-witho...'],
    ['這是一個非常非常非常非常非常長的中文檔案名稱.docx', '這是一個非常非常非常非常非常長的中文...docx'],
  ])('name %j is shown as %j', (name, shown) => {
    expect(shortFileName(name, '未命名文件')).toBe(shown);
  });

  it.each([
    [undefined, '未知大小'],
    [512, '512 B'],
    [2048, '2.0 KB'],
    [5 * 1024 * 1024 + 100000, '5.1 MB'],
  ])('size %s is %s', (bytes, text) => {
    expect(fileSizeText(bytes, '未知大小')).toBe(text);
  });

  it.each([
    [undefined, ''],
    [5, '00:05'],
    [65.4, '01:05'],
    [3600, '60:00'],
  ])('duration %s is %j', (seconds, text) => {
    expect(durationText(seconds)).toBe(text);
  });

  it('a quote above a picture is cut to 100 characters', () => {
    expect(cutQuote('字'.repeat(100))).toBe('字'.repeat(100));
    expect(cutQuote('字'.repeat(101))).toBe(`${'字'.repeat(100)}…`);
  });

  it.each([
    ['Z', 'Amy', 'Z'],
    [undefined, 'Amy', 'A'],
    [undefined, '', '访'],
    ['  ', undefined, '访'],
  ])('avatar text %j with name %j shows %j', (text, name, shown) => {
    expect(avatarFallbackText(text, name, '访')).toBe(shown);
  });
});

const upload = (clientId: string, createdAt: number): UploadItem => ({
  clientId, roomId: 'r1', kind: 'file', fileName: 'b.pdf', size: 1, mimeType: 'application/pdf', progress: 40, indeterminate: false, status: 'uploading', createdAt,
});

describe('items of a window', () => {
  it('hides flagged and service-flow rows, shows own messages on the right under the user name', () => {
    const list = items([
      msg({ flag: -2 }),
      msg({ type: 'event', event: { eventName: 'AgentActive', text: '客服接入' }, sender: 'system' }),
      msg({ senderId: 'me-acc', sender: 'customer', text: 'from me' }),
      msg({}),
    ]);
    expect(list.map((i) => (i.kind === 'bubble' && 'content' in i.bubble ? [i.bubble.content, i.bubble.direction] : []))).toEqual([
      ['from me', 'right'],
      [expect.stringMatching(/^hi /), 'left'],
    ]);
    const mine = list[0]!;
    expect(mine.kind === 'bubble' && mine.bubble.senderName).toBe('小王');
  });

  it('a reply to a message that is not loaded shows the deleted line from the system', () => {
    const quoted = msg({ type: 'image', attachment: { fileId: 'f1', width: 10, height: 10 } });
    const list = items([quoted, msg({ replyToId: quoted.id }), msg({ replyToId: 'gone' })]);
    const replies = list.map((i) => (i.kind === 'bubble' ? i.reply : undefined));
    expect(replies[1]).toMatchObject({ missing: false, type: 'image', fileId: 'f1', senderName: 'Amy' });
    expect(replies[2]).toEqual({ missing: true, senderName: '系统', type: 'system', text: '原消息已删除' });
  });

  it('uploads that a message took over are left out, others follow the messages', () => {
    const sent = msg({ id: 'client-1', senderId: 'me-1' });
    const list = buildListItems([sent], {}, ME, [
      upload('client-1', T0),
      upload('client-2', sent.createdAt - 1),
      upload('client-3', sent.createdAt + 1),
    ], TEXTS);
    expect(list.map((i) => `${i.kind}:${i.id}`)).toEqual(['upload:client-2', 'bubble:client-1', 'upload:client-3']);
  });
});

describe('rows: days, divider and runs of one sender', () => {
  const now = new Date(2026, 11, 16, 12, 0, 0);
  it.each([
    [new Date(2026, 11, 16, 0, 0, 1), '今天'],
    [new Date(2026, 11, 15, 23, 59, 59), '昨天'],
    [new Date(2026, 11, 14, 8, 0, 0), '2026/12/14'],
    [new Date(2025, 0, 2, 8, 0, 0), '2025/01/02'],
  ])('%s is shown as %s', (date, label) => {
    expect(dateLabel(date.getTime(), now, TEXTS)).toBe(label);
  });

  it('a new day starts with its date row and the divider stands before the first unread message', () => {
    const a = msg({ createdAt: new Date(2026, 11, 15, 20, 0).getTime() });
    const b = msg({ createdAt: new Date(2026, 11, 16, 9, 0).getTime() });
    const rows = buildRows(items([a, b]), b.id, now, TEXTS);
    expect(rows.map((r) => r.type)).toEqual(['date', 'bubble', 'date', 'divider', 'bubble']);
    expect(rows.filter((r) => r.type === 'date').map((r) => (r as { label: string }).label)).toEqual(['昨天', '今天']);
  });

  it.each([
    ['4 minutes apart share one avatar', 4 * 60000, [true, false]],
    ['6 minutes apart each show it', 6 * 60000, [true, true]],
  ])('two messages of one customer %s', (_name, gap, avatars) => {
    const a = msg({ createdAt: T0 });
    const b = msg({ createdAt: T0 + gap });
    const rows = buildRows(items([a, b]), null, now, TEXTS).filter((r) => r.type === 'bubble');
    expect(rows.map((r) => r.type === 'bubble' && r.showAvatar)).toEqual(avatars);
  });

  it.each([
    ['the customer', { sender: 'customer', senderId: 'c1', senderName: 'Amy' }],
    ['the agent', { sender: 'me', senderId: 'me-1', senderName: '小王' }],
  ] as const)('a run of %s is headed by one name, on its first message', (_who, sender) => {
    const run = [0, 1, 2].map((i) => msg({ ...sender, createdAt: T0 + i * 60000 }));
    const later = msg({ ...sender, createdAt: T0 + 20 * 60000 });
    const rows = buildRows(items([...run, later]), null, now, TEXTS).filter((r) => r.type === 'bubble');
    expect(rows.map((r) => r.type === 'bubble' && r.showName)).toEqual([true, false, false, true]);
  });

  it('a system line breaks the run', () => {
    const rows = buildRows(items([msg({ createdAt: T0 }), msg({ createdAt: T0 + 1, type: 'system', sender: 'system', text: 'x' }), msg({ createdAt: T0 + 2 })]), null, now, TEXTS);
    expect(rows.filter((r) => r.type === 'bubble').map((r) => r.type === 'bubble' && r.showAvatar)).toEqual([true, false, true]);
  });
});

describe('rows drawn again when the messages change', () => {
  const now = new Date(T0 + 3600000);
  // One window's pipeline: a bubble cache kept across renders and the room's context unchanged.
  const windowRows = () => {
    const bubbleOf = createBubbleCache();
    const context = bubbleContextOf(bubbleRoomOf({ id: 'r1', roomType: 'SERVICES', ownerId: 'c1' } as ChatRoom), { identity: ME, name: ME.name });
    return (messages: ChatMessage[]) => buildRows(buildListItems(messages, context, ME, [], TEXTS, bubbleOf), null, now, TEXTS);
  };
  const redrawn = (before: ListRow[], after: ListRow[]) => after.filter((row) => !before.some((old) => old.key === row.key && sameRow(old, row))).map((row) => row.key);

  it.each([
    ['an own message sent after an own one: the new row and the one it now continues', (m: ChatMessage[]) => [...m, msg({ id: 'new', senderId: 'me-1', createdAt: T0 + 90000 })], ['message:new', 'message:b']],
    ['the send answered (a new copy of the message): its row only', (m: ChatMessage[]) => m.map((x) => (x.id === 'b' ? { ...x, status: 'sent' as const } : x)), ['message:b']],
    ['a reply whose preview is rebuilt the same: nothing', (m: ChatMessage[]) => [...m], []],
    ['the quoted message edited: the reply row too', (m: ChatMessage[]) => m.map((x) => (x.id === 'a' ? { ...x, text: 'edited' } : x)), ['message:a', 'message:c']],
  ])('%s', (_name, change, expected) => {
    const rowsOf = windowRows();
    const messages = [msg({ id: 'a', createdAt: T0 }), msg({ id: 'b', senderId: 'me-1', createdAt: T0 + 60000, status: 'sending' }), msg({ id: 'c', createdAt: T0 + 1200000, replyToId: 'a' })];
    expect(redrawn(rowsOf(messages), rowsOf(change(messages))).sort()).toEqual([...expected].sort());
  });

  it.each([
    ['its preview, time and unread count', { lastMessage: 'bye', updateTime: '2026-12-16T10:00:00Z', unreadCount: 0, isRead: true }, true],
    ['its name', { name: 'Bob' }, false],
    ['its members', { members: [{ memberId: 'x' } as RoomMember] }, false],
  ])('a room changing %s keeps its bubbles: %s', (_name, patch, kept) => {
    const room = { id: 'r1', roomType: 'SERVICES', name: 'Amy', members: [], lastMessage: 'hi', unreadCount: 2 } as unknown as ChatRoom;
    expect(shallow(bubbleRoomOf(room), bubbleRoomOf({ ...room, ...patch }))).toBe(kept);
  });
});

describe('first unread message', () => {
  const b = (id: string, isMine = false) => ({ id, isMine }) as MessageBubble;
  const list = [b('a'), b('b', true), b('c'), b('d'), b('e', true), b('f')];
  it.each([
    ['nothing unread', 0, undefined, null],
    ['after the last read message, skipping own', 3, 'a', 'c'],
    ['the last read message is the last one: counted from the end', 2, 'f', 'd'],
    ['counted back over messages from others', 2, undefined, 'd'],
    ['more unread than held: the earliest from others', 10, 'gone', 'a'],
    ['one unread', 1, undefined, 'f'],
  ])('%s', (_name, count, lastRead, expected) => {
    expect(firstUnreadMessageId(list, count, lastRead)).toBe(expected);
  });
  it('none without bubbles', () => {
    expect(firstUnreadMessageId([], 5)).toBeNull();
  });
});

describe('read state of an own message', () => {
  const TEXTS_READ: ReadStateTexts = {
    status: '閱讀狀態',
    readReceived: (r, d) => `已讀 ${r} / 已到 ${d}`,
    peerRead: '對方已讀',
    peerReceived: '對方已到',
    readUnread: (r, u) => `已读 ${r} / 未读 ${u}`,
  };
  const member = (patch: Partial<RoomMember>): RoomMember => ({
    id: null, memberId: 'x', openId: null, type: 'user', roomId: null, tenantId: null, serviceNumberId: null, status: 'Enable', privilege: null,
    lastReadSequence: null, lastReceivedSequence: null, firstSequence: null, userInfo: null, ...patch,
  });
  const me = new Set(['me-1']);
  it.each([
    ['service room: the customer read it', 'SERVICES', [member({ memberId: 'c', type: 'room', status: 'Disable', lastReadSequence: 10 })], undefined, { kind: 'dots', dots: ['read'], title: '對方已讀' }],
    ['service room: the customer received it', 'SERVICES', [member({ memberId: 'c', type: 'room', lastReceivedSequence: 10 })], undefined, { kind: 'dots', dots: ['received'], title: '對方已到' }],
    ['group: received first, self and disabled and later joiners left out', 'GROUP', [
      member({ memberId: 'me-1', lastReadSequence: 99 }),
      member({ memberId: 'a', lastReadSequence: 10 }),
      member({ memberId: 'b', lastReceivedSequence: 12 }),
      member({ memberId: 'c', status: 'Disable', lastReadSequence: 10 }),
      member({ memberId: 'd', firstSequence: 11, lastReadSequence: 20 }),
      member({ memberId: 'e', type: 'assistant', lastReadSequence: 20 }),
    ], undefined, { kind: 'dots', dots: ['received', 'read'], title: '閱讀狀態' }],
    ['group of seven readers: two counters', 'GROUP', Array.from({ length: 7 }, (_, i) => member({ memberId: `p${i}`, lastReadSequence: i < 4 ? 10 : null, lastReceivedSequence: 10 })), undefined, { kind: 'counts', first: 3, second: 4, title: '已讀 4 / 已到 3' }],
    ['nobody got it yet', 'GROUP', [member({ memberId: 'a' })], undefined, { kind: 'none' }],
    ['service room by counts', 'SERVICES', [], { readCount: 1, totalCount: 1 }, { kind: 'dots', dots: ['read'], title: '對方已讀' }],
    ['task room by counts: unread first', 'BUSINESS', [], { readCount: 1, unreadCount: 2 }, { kind: 'dots', dots: ['unread', 'unread', 'read'], title: '閱讀狀態' }],
    ['team room by counts above five', 'SERVICE_MEMBER', [], { readCount: 4, unreadCount: 3 }, { kind: 'counts', first: 3, second: 4, title: '已读 4 / 未读 3' }],
  ])('%s', (_name, roomType, members, counts, state) => {
    expect(readStateOf({ sequence: 10, roomType, currentUserIds: me, members, counts }, TEXTS_READ)).toEqual(state);
  });
});

describe('scrolling rules', () => {
  const spans = (n: number, h = 100) => Array.from({ length: n }, (_, i) => ({ start: i * h, end: (i + 1) * h }));
  it('a short list renders every row', () => {
    expect(rowsToRender(null, spans(40), null, 600)).toHaveLength(40);
  });
  it('41 rows render only those within the overscan around the viewport', () => {
    const out = rowsToRender({ startIndex: 20, endIndex: 24, overscan: 1, count: 41 }, spans(41), { top: 2000, height: 500 }, 600);
    expect([out[0], out[out.length - 1]]).toEqual([14, 30]);
  });
  it.each([
    [{ scrollTop: 10, scrollHeight: 2000 }, 5000, 3010],
    [{ scrollTop: 0, scrollHeight: 2000 }, 1500, 0],
  ])('restores after a prepend', (before, height, top) => {
    expect(topAfterPrepend(before, height)).toBe(top);
  });
  it('anchors on the first message reaching into the view, and finds it again after older rows came on top', () => {
    // A date row, then three messages of 100 px; the reader's view starts 150 px down.
    const rows = [{ key: 'date:1', type: 'date' }, ...['m1', 'm2', 'm3'].map((id) => ({ key: `message:${id}`, type: 'bubble' }))];
    const spans4 = [{ start: 0, end: 36 }, { start: 36, end: 136 }, { start: 136, end: 236 }, { start: 236, end: 336 }];
    const anchor = anchorAt(rows, spans4, 150);
    expect(anchor).toEqual({ key: 'message:m2', offset: -14 });
    // The date row never anchors, even when it is the first row in view.
    expect(anchorAt(rows, spans4, 0)).toEqual({ key: 'message:m1', offset: 36 });
    // Two older messages of 80 px came in under the same date row: the view must start 160 px lower.
    const after = [rows[0]!, { key: 'message:m-1', type: 'bubble' }, { key: 'message:m0', type: 'bubble' }, ...rows.slice(1)];
    const spans6 = [{ start: 0, end: 36 }, { start: 36, end: 116 }, { start: 116, end: 196 }, { start: 196, end: 296 }, { start: 296, end: 396 }, { start: 396, end: 496 }];
    expect(topForAnchor(anchor!, after, spans6)).toBe(310);
    expect(topForAnchor({ key: 'message:gone', offset: 0 }, after, spans6)).toBeNull();
  });
  it('counts the bubbles that came since leaving the bottom', () => {
    const list = ['a', 'b', 'c', 'd'].map((id) => ({ id }) as MessageBubble);
    expect(newSinceLeaving(list, 'b')).toBe(2);
    expect(newSinceLeaving(list, 'd')).toBe(0);
    expect(newSinceLeaving(list, 'gone')).toBe(0);
  });
});
