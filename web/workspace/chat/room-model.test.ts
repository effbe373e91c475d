import { describe, expect, it } from 'vitest';
import type { ChatMessage, ChatRoom } from '@/data/records';
import { createTranslationInstance } from '@/i18n';
import {
  canonicalRoomType, createPlaceholderRoom, getRoomDisplayName, isEndedSession, isFixedRoom, isGroupRoom, isLineGroupRoom,
  isPersonalRoom, isServiceLikeRoom, isServiceRoom, isSystemRoom, isTaskRoom, isTeamRoom, messageSourceOf,
} from '@/data/records/room-model';
import { buildMessagePreview, isPlaceholderPreview } from './message-preview';

const room = (patch: Partial<ChatRoom> & Record<string, unknown>): ChatRoom => ({ ...createPlaceholderRoom('r1'), hydrationStatus: 'hydrated', ...patch }) as ChatRoom;

describe('room types', () => {
  it.each([
    ['customer_online', 'SERVICES'], ['service_member', 'SERVICE_MEMBER'], ['my_chat_room', 'PERSON'], ['system_chat_room', 'SYSTEM'],
    ['task_room', 'BUSINESS'], ['group', 'GROUP'], ['lineGroup', 'LINE_GROUP'], ['line_group', 'LINE_GROUP'], ['robot', 'KOVA_SYSTEM'],
    ['DISCUSS', 'DISCUSS'], ['Whatever', 'Whatever'], ['', undefined], [undefined, undefined], [42, undefined],
  ])('%j is %j', (alias, canonical) => {
    expect(canonicalRoomType(alias)).toBe(canonical);
  });

  const families = { isServiceRoom, isTeamRoom, isPersonalRoom, isSystemRoom, isTaskRoom, isGroupRoom, isLineGroupRoom, isFixedRoom, isServiceLikeRoom };
  it.each([
    ['customer_online', undefined, ['isServiceRoom', 'isServiceLikeRoom']],
    ['service_member', undefined, ['isTeamRoom', 'isFixedRoom']],
    ['ACCOUNT_PERSON', undefined, ['isPersonalRoom', 'isFixedRoom']],
    ['robot', undefined, ['isSystemRoom', 'isFixedRoom']],
    ['BRELO_SYSTEM', undefined, ['isSystemRoom', 'isFixedRoom']],
    ['task_room', undefined, ['isTaskRoom']],
    ['line_group', undefined, ['isGroupRoom', 'isLineGroupRoom']],
    ['DISCUSS', undefined, ['isGroupRoom']],
    ['GROUP', 'RobotActive', ['isGroupRoom', 'isServiceLikeRoom']],
  ])('%s (%s) belongs to %j', (roomType, sessionStatus, expected) => {
    const subject = room({ roomType: roomType as ChatRoom['roomType'], sessionStatus: sessionStatus as ChatRoom['sessionStatus'] });
    const got = Object.entries(families).filter(([, test]) => test(subject)).map(([name]) => name);
    expect(got.sort()).toEqual([...expected].sort());
  });

  it.each([
    ['AgentStop', true], ['Timeout', true], ['CustomerStop', true], ['RobotStop', true], ['NoWorkTimeStop', true],
    ['AgentActive', false], ['RobotActive', false], ['DistributeActive', false], [undefined, false],
  ])('session %s ended: %s', (status, ended) => {
    expect(isEndedSession(status)).toBe(ended);
  });

  it.each([['me', 'me'], ['agent', 'me'], ['system', 'system'], ['ai', 'ai'], ['secretary', 'secretary'], ['customer', 'customer'], ['bot', 'customer'], [undefined, 'customer']])(
    'a last message from %s is shown as from %s',
    (sender, source) => expect(messageSourceOf(sender)).toBe(source),
  );

  it('a placeholder room is a loading, read service room stamped now', () => {
    const now = new Date('2026-01-02T03:04:05.000Z');
    expect(createPlaceholderRoom('room-9', now)).toMatchObject({
      id: 'room-9', name: '', avatar: '', lastMessage: '', time: now.toISOString(), updateTime: now.toISOString(), status: 'new_case',
      roomType: 'SERVICES', unreadCount: 0, isRead: true, messageSource: 'customer', handover: { status: 'idle' }, hydrationStatus: 'loading',
    });
  });
});

describe('room display name', () => {
  it.each([
    ['personal', { roomType: 'my_chat_room', name: 'x' }, '我的聊天室'],
    ['system by alias robot', { roomType: 'robot', name: 'x' }, '系統聊天室'],
    ['team with member count', { roomType: 'SERVICE_MEMBER', name: '客服部', memberCount: 4 }, '團隊聊天室 (4)'],
    ['team with full-width bracketed count', { roomType: 'SERVICE_MEMBER', name: '客服部（ 12 ）' }, '團隊聊天室 (12)'],
    ['team with ASCII bracketed count', { roomType: 'service_member', name: 'Team (3) A' }, '團隊聊天室 (3)'],
    ['team without a count', { roomType: 'SERVICE_MEMBER', name: '客服部' }, '團隊聊天室'],
    ['team with count 0', { roomType: 'SERVICE_MEMBER', name: '客服部 (0)' }, '團隊聊天室'],
    ['customer trimmed', { roomType: 'SERVICES', name: '  Amy  ' }, 'Amy'],
    ['blank while loading', { roomType: 'SERVICES', name: ' ', hydrationStatus: 'loading' }, '載入中'],
    ['blank after a failed load', { roomType: 'SERVICES', name: '', hydrationStatus: 'failed' }, '未知客戶'],
  ])('%s', (_, patch, name) => {
    expect(getRoomDisplayName(room(patch as Partial<ChatRoom>))).toBe(name);
  });

  it('no room has no name', () => expect(getRoomDisplayName(null)).toBe(''));

  it.each([
    ['zh-CN', '团队聊天室 (12)', '加载中'],
    ['en', 'Team chat room (12)', 'Loading'],
  ] as const)('uses the %s texts', (language, team, loading) => {
    const t = createTranslationInstance(language).t as unknown as (key: string, o?: { count?: number }) => string;
    expect(getRoomDisplayName(room({ roomType: 'SERVICE_MEMBER', name: 'A（12）' }), t)).toBe(team);
    expect(getRoomDisplayName(room({ name: '', hydrationStatus: 'loading' }), t)).toBe(loading);
  });
});

describe('message preview', () => {
  const msg = (patch: Partial<ChatMessage>) => ({ type: 'text', text: '', ...patch }) as ChatMessage;
  it.each([
    ['text', msg({ text: 'hello' }), 'hello'],
    ['image', msg({ type: 'image', text: 'x' }), '[圖片]'],
    ['video', msg({ type: 'video' }), '[視頻]'],
    ['voice', msg({ type: 'voice' }), '[語音]'],
    ['sticker', msg({ type: 'sticker' }), '[貼圖]'],
    ['file with a name', msg({ type: 'file', attachment: { fileName: 'a.pdf' } }), '[文件] a.pdf'],
    ['file without a name', msg({ type: 'file', attachment: {} }), '[文件]'],
    ['card with a title', msg({ type: 'template', template: { title: '訂單' } as ChatMessage['template'] }), '[卡片] 訂單'],
    ['card without a title', msg({ type: 'template' }), '[卡片]'],
    ['event with its text', msg({ type: 'event', text: 'm', event: { eventName: 'AgentStop', text: 'Amy結束服務' } }), 'Amy結束服務'],
    ['event with the message text', msg({ type: 'event', text: 'line', event: { eventName: 'AgentStop', text: '' } }), 'line'],
    ['event by its name', msg({ type: 'event', event: { eventName: 'TransferStart', text: '' } }), '有新的服務換手請求'],
    ['event unknown', msg({ type: 'event', event: { eventName: 'Nope', text: ' ' } }), '系統消息'],
    ['event without a name', msg({ type: 'event' }), '系統消息'],
    ['recall', msg({ type: 'recall', text: '已收回' }), '已收回'],
    ['location title', msg({ type: 'location', location: { title: '台北', address: 'a' } }), '台北'],
    ['location address', msg({ type: 'location', location: { address: '忠孝東路' } }), '忠孝東路'],
    ['location bare', msg({ type: 'location' }), '[位置]'],
    ['structured text trimmed', msg({ type: 'image', structuredContent: '  {"a":1}  ' }), '{"a":1}'],
    ['structured blank falls through', msg({ type: 'image', structuredContent: '  ' }), '[圖片]'],
    ['structured with inner JSON content', msg({ structuredContent: { content: ' { "b" : 2, "c": [1, 2] } ' } }), '{"b":2,"c":[1,2]}'],
    ['structured with plain content', msg({ structuredContent: { content: 'hi', x: 1 } }), '{"content":"hi","x":1}'],
  ])('%s', (_, message, preview) => {
    expect(buildMessagePreview(message)).toBe(preview);
  });

  it('a huge customer text gives its beginning, not its structured content of megabytes', () => {
    const text = '長'.repeat(4.5 * 1024 * 1024);
    const preview = buildMessagePreview(msg({ type: 'text', text, structuredContent: JSON.stringify({ text }) }));
    expect(preview).toBe(`${'長'.repeat(500)}…`);
  });

  it('structured content that cannot be written as JSON falls through to the type', () => {
    const loop: Record<string, unknown> = {};
    loop.self = loop;
    expect(buildMessagePreview(msg({ type: 'video', structuredContent: loop }))).toBe('[視頻]');
  });

  it.each([
    ['系統消息', true], [' [System message] ', true], ['未知消息', true],
    ['{"content":"{\\"text\\":\\"系统消息\\"}"}', true], ['{"title":{"msg":"[系統消息]"}}', true],
    ['你好', false], ['{"content":"你好"}', false], ['', false],
  ])('%j is a placeholder: %s', (text, placeholder) => {
    expect(isPlaceholderPreview(text)).toBe(placeholder);
  });
});
