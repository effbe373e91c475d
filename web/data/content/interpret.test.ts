import { describe, expect, test } from 'vitest';
import { interpretMessageContent } from './interpret';
import type { InterpretContext } from './types';

const context: InterpretContext = {
  senderId: 'acc-sender',
  senderName: '發送者',
  currentUserId: 'acc-me',
  currentUserName: '我自己',
  bossServiceNumberOwnerId: 'acc-boss',
  bossServiceNumberId: 'sn-boss',
  bossServiceNumberName: '老闆服務號',
  employeeDirectory: [
    { id: 'emp-1', accountId: 'acc-1', personRoomId: 'pr-1', name: '小王' },
    { id: 'emp-2', accountId: 'acc-2', name: '小李' },
  ],
  memberInfoMap: { Asst_7: { name: '助理七', type: 'Assistant' }, 'mem-9': { name: '阿九', type: 'Member' } },
  contactInfoMap: { 'c-1': { name: '客人甲' } },
  transferRoomNameMap: { 'cust-1': '客人甲的聊天室' },
  roomName: '目前的房間',
};

const event = (text: string) => ({ type: 'event', text });

describe('event lines', () => {
  test.each([
    ['MessageRetract', { eventName: 'MessageRetract' }, '已收回訊息'],
    ['SessionStart with a channel', { event: 'SessionStart', content: '{"channel":"Line"}' }, 'Line進線'],
    ['SessionStart without one', { event: 'SessionStart' }, '未知渠道進線'],
    ['AgentStart by name', { eventName: 'AgentStart', agentName: '阿明' }, '阿明開始服務'],
    ['AgentStart by directory id', { eventName: 'AgentStart', content: { agentId: 'acc-1' } }, '小王開始服務'],
    ['AgentStop with a duration', { eventName: 'AgentStop', agentName: '阿明', agentId: 'acc-x', serviceTime: 1_000_000, endTime: 1_065_000 }, '阿明結束服務 服務時長 01:05'],
    ['AgentStop over an hour keeps counting minutes', { eventName: 'AgentStop', agentName: '阿明', agentId: 'acc-x', serviceTime: 0, endTime: 7_503_000 }, '阿明結束服務 服務時長 125:03'],
    ['AgentStop by the boss owner', { eventName: 'AgentStop', agentName: '老闆', agentId: 'acc-boss', serviceTime: 0, endTime: 65_000 }, '老闆結束服務'],
    ['Timeout', { eventName: 'Timeout' }, '服務超時 結束服務'],
    ['RobotActive', { eventName: 'RobotActive' }, '機器人開始服務'],
    ['RobotStop', { eventName: 'RobotStop' }, '機器人結束服務'],
    ['SessionAutoTransfer named', { eventName: 'SessionAutoTransfer', agentName: '阿明' }, '當前客戶已自動分配給阿明秘書'],
    ['SessionMakeTransfer named', { eventName: 'SessionMakeTransfer', agentName: '阿明' }, '阿明強制接手服務'],
    ['SessionTransfer named', { eventName: 'SessionTransfer', agentName: '阿明' }, '阿明主動接手服務'],
    ['TransferStart in full', { eventName: 'TransferStart', sponsorName: '小王', roomName: '房A', reason: 'too_busy' }, '小王 提出了服務換手，房A 需要接續處理。換手原因：忙碌中，需要同事接手服務。請團隊成員留意接續處理。'],
    ['TransferStart room from the map', { eventName: 'TransferStart', sponsorName: '小王', customerId: 'cust-1', reasonText: '自己的理由' }, '小王 提出了服務換手，客人甲的聊天室 需要接續處理。換手原因：自己的理由。請團隊成員留意接續處理。'],
    ['TransferStart from a stored line', { eventName: 'TransferStart', text: ' 某人發起服務換手 ' }, '某人發起服務換手'],
    ['TransferStart with nothing known', { eventName: 'TransferStart' }, '有新的服務換手請求'],
    ['TransferCancel with a room', { eventName: 'TransferCancel', roomName: '房A' }, '房A 已取消換手，將由原服務人員繼續跟進。'],
    ['TransferComplete', { eventName: 'TransferComplete', roomName: '房A', acceptorName: '小李' }, '房A 已由 小李 接手。'],
    ['AgentActive', { eventName: 'AgentActive' }, '客服開始服務'],
    ['DistributeActive', { eventName: 'DistributeActive' }, '客服開始服務'],
    ['AppointChannelSwitch with a message', { eventName: 'AppointChannelSwitch', message: '切到 Line' }, '切到 Line'],
    ['AppointChannelSwitch by channel', { eventName: 'AppointChannelSwitch', channel: 'Facebook' }, '客服人員已將對話切換至 Facebook 管道'],
    ['RoomDismiss', { eventName: 'RoomDismiss' }, '群組已解散'],
    ['LineGroupContactAdd from the contact map', { eventName: 'LineGroupContactAdd', content: { data: { contactId: 'c-1' } } }, '客人甲加入聊天'],
    ['LineGroupContactRemove deepest name first', { eventName: 'LineGroupContactRemove', contactName: '外層', content: { content: { contactName: '內層' } } }, '內層退出聊天'],
    ['LineGroupContactAdd without a name', { eventName: 'LineGroupContactAdd' }, ''],
    ['RoomMemberAdd with names', { eventName: 'RoomMemberAdd', data: { operatorName: '小王', memberNames: '甲、乙' } }, '小王邀請甲 乙加入聊天'],
    ['RoomMemberAdd by the current user', { eventName: 'RoomMemberAdd', operatorId: 'acc-me', memberName: '丙' }, '老闆服務號邀請丙加入聊天'],
    ['RoomMemberAdd of unresolved assistant ids', { eventName: 'RoomMemberAdd', operatorName: '小王', memberIds: ['Assst_8', 'u-3'] }, '小王邀請Assst_8加入聊天'],
    ['RoomMemberAdd resolving ids', { eventName: 'RoomMemberAdd', operatorName: '小王', memberIds: ['Assst_7', 'acc-2'] }, '小王邀請助理七 小李加入聊天'],
    ['RoomMemberDelete with a remover', { eventName: 'RoomMemberDelete', operatorId: 'emp-1', memberNames: ['甲', '乙'] }, '甲、乙已被小王移出了聊天室'],
    ['RoomMemberDelete without a remover', { eventName: 'RoomMemberDelete', memberNames: '甲' }, '甲已被移出了聊天室'],
    ['RoomMemberDelete without names', { eventName: 'RoomMemberDelete' }, '有成員已被移出了聊天室'],
    ['RoomMemberExit', { eventName: 'RoomMemberExit', memberName: '阿九' }, '阿九退出了聊天'],
    ['RoomOwnerTransfer both', { eventName: 'RoomOwnerTransfer', ownerName: '甲', newOwnerName: '乙' }, '甲 將負責人轉移給 乙'],
    ['RoomOwnerTransfer member only', { eventName: 'RoomOwnerTransfer', newOwnerName: '乙' }, '乙 已成為負責人'],
    ['RoomOwnerTransfer nothing', { eventName: 'RoomOwnerTransfer' }, '負責人已轉移'],
    ['an unknown event is its own text', { eventName: 'SomethingNew' }, 'SomethingNew'],
    ['a status alone names the event', '{"status":"RobotActive"}', '機器人開始服務'],
    ['the inner payload names the event', { content: JSON.stringify({ content: '{"event":"Timeout"}' }) }, '服務超時 結束服務'],
  ])('%s', (_name, content, text) => {
    const result = interpretMessageContent(content, context);
    expect(result).toMatchObject(event(text));
    expect(result?.type === 'event' && result.event.text).toBe(text);
  });

  test('the sender is named through the directory, else as the current user, never by a system name', () => {
    expect(interpretMessageContent({ eventName: 'AgentStart' }, { ...context, senderId: 'pr-1' })?.text).toBe('小王開始服務');
    expect(interpretMessageContent({ eventName: 'AgentStart' }, { currentUserId: 'a', currentUserName: '我', senderId: 'a', senderName: '系統' })?.text).toBe('我開始服務');
    expect(interpretMessageContent({ eventName: 'AgentStart' }, { senderName: '未知用戶' })?.text).toBe('');
    expect(interpretMessageContent({ eventName: 'AgentStop', agentName: '客服', serviceTime: 0 }, {})?.text).toBe('');
  });
});

describe('cards', () => {
  const handover = (card: Record<string, unknown>) => ({ type: 'Process', text: JSON.stringify({ event: 'TransferStart', ...card }) });

  test('a handover card waiting for someone offers its visible actions', () => {
    const result = interpretMessageContent(
      handover({
        sponsorName: '小王', roomName: '房A', reason: 'must_leave',
        actions: [
          { label: '接手', code: 'EXECUTE_CARD_ACTION', data: { a: 1 } },
          { label: '只給別人', code: 'EXECUTE_CARD_ACTION', data: {}, privateData: '{"visibilityType":"IncludeEmployees","employeeIds":["acc-2"]}' },
          { label: '不給我', code: 'EXECUTE_CARD_ACTION', data: {}, privateData: { visibilityType: 'ExcludeEmployees', employeeIds: ['我自己'] } },
          { label: '別的', code: 'OTHER', data: {} },
        ],
      }),
      context,
    );
    expect(result).toEqual({
      type: 'template',
      text: '服務換手',
      template: {
        title: '服務換手',
        subtitle: '小王 提出了服務換手，房A 需要接續處理。換手原因：我有事必須離席。請團隊成員留意接續處理。',
        actions: [{ id: 'transfer-action-0', text: '接手', label: '接手', code: 'EXECUTE_PROCESS_ACTION', data: '{"postbackData":{"a":1}}' }],
      },
    });
  });

  test.each([
    ['a sponsor id gives the cancel fallback', { sponsorId: 'acc-1' }, [{ id: 'transfer-cancel', text: '取消', data: '{"kind":"cancel","sponsorId":"acc-1"}' }], '小王'],
    ['no sponsor gives the accept fallback', {}, [{ id: 'transfer-accept', text: '接續', data: '{"kind":"accept"}' }], '未知客服'],
  ])('%s', (_name, card, actions, sponsor) => {
    const result = interpretMessageContent(handover(card), context);
    expect(result?.type === 'template' && result.template.actions).toMatchObject(actions.map((a) => ({ ...a, code: 'TRANSFER_PROCESS_PENDING_ACTION' })));
    expect(result?.type === 'template' && result.template.subtitle).toBe(`${sponsor} 提出了服務換手，當前會話 需要接續處理。換手原因：未提供。請團隊成員留意接續處理。`);
  });

  test.each([
    ['Complete', undefined, { text: '已接手', tone: 'success' }],
    ['Cancel', undefined, { text: '已取消', tone: 'muted' }],
    ['RobotMake', undefined, { text: '已接手', tone: 'success' }],
    ['Complete', 'Cancelled', { text: '已取消', tone: 'success' }],
    ['Cancel', '另有安排', { text: '另有安排', tone: 'muted' }],
  ])('status %s with display status %j shows %j and no actions', (status, displayStatus, badge) => {
    const result = interpretMessageContent(handover({ status, displayStatus, actions: [{ label: 'x', code: 'EXECUTE_CARD_ACTION', data: 1 }] }), context);
    expect(result?.type === 'template' && result.template.statusBadge).toEqual(badge);
    expect(result?.type === 'template' && result.template.actions).toBeUndefined();
  });

  test('a general card keeps web links and drops a javascript: link', () => {
    const card = {
      type: 'template', title: '新品', subTitle: '看看', imageUrl: 'javascript:alert(1)', coverUrl: 'https://img.example/c.png', layout: 'HORIZONTAL',
      statusBadge: { text: '熱賣', tone: 'success' },
      actions: [
        { id: 'a1', title: '打開', url: 'javascript:alert(1)' },
        { label: '網站', href: 'https://shop.example/p' },
        { text: '打電話', url: 'tel:+886212345678' },
        { name: '資料', url: 'data:text/html,<script>1</script>', data: { k: 1 } },
        { url: 'https://no-label.example' },
      ],
    };
    const result = interpretMessageContent(JSON.stringify({ text: JSON.stringify(card) }), context);
    expect(result).toEqual({
      type: 'template',
      text: '新品',
      template: {
        title: '新品', subtitle: '看看', imageUrl: 'https://img.example/c.png', coverUrl: 'https://img.example/c.png', orientation: 'horizontal',
        statusBadge: { text: '熱賣', tone: 'success' },
        actions: [
          { id: 'a1', text: '打開', title: '打開' },
          { id: 'template-action-1', text: '網站', label: '網站', href: 'https://shop.example/p', url: 'https://shop.example/p' },
          { id: 'template-action-2', text: '打電話', href: 'tel:+886212345678', url: 'tel:+886212345678' },
          { id: 'template-action-3', text: '資料', data: { k: 1 } },
        ],
      },
    });
  });

  test('a card without a title is read as text', () => {
    expect(interpretMessageContent({ imageUrl: 'https://x.example/a.png', text: '圖' }, context)).toEqual({ type: 'text', text: '圖' });
  });
});

describe('text and nothing', () => {
  test.each([
    ['text first', '{"text":"你好","msg":"x"}', { type: 'text', text: '你好' }],
    ['then content', { content: '內容' }, { type: 'text', text: '內容' }],
    ['then msg, skipping blanks', { text: '  ', msg: '訊息' }, { type: 'text', text: '訊息' }],
    ['a title alone makes a card', { title: '標題' }, { type: 'template', text: '標題', template: { title: '標題' } }],
    ['a text that does not start with "{"', 'plain words {"text":"x"}', null],
    ['a JSON array text', '[{"text":"x"}]', null],
    ['unparsable JSON', '{"text": ', null],
    ['an object with nothing to show', { fileUrl: 'a.gif' }, null],
    ['null', null, null],
    ['a number', 42, null],
  ])('%s', (_name, content, expected) => {
    expect(interpretMessageContent(content, context)).toEqual(expected);
  });
});

describe('robustness', () => {
  // A small deterministic generator so a failure can be replayed from its seed.
  function rng(seed: number) {
    let s = seed >>> 0;
    return () => {
      s = (s * 1664525 + 1013904223) >>> 0;
      return s / 2 ** 32;
    };
  }
  const KEYS = ['eventName', 'event', 'status', 'content', 'data', 'text', 'msg', 'title', 'type', 'actions', 'memberIds', 'memberNames',
    'operatorId', 'agentName', 'agentId', 'serviceTime', 'endTime', 'privateData', 'sponsorId', 'roomName', 'reason', 'payload', 'statusBadge',
    'imageUrl', 'url', 'label', 'code', '__proto__', 'constructor', 'toString', 'hasOwnProperty'];
  const WORDS = ['AgentStop', 'TransferStart', 'RoomMemberAdd', 'RoomMemberDelete', 'process', 'template', 'Start', 'Cancel', 'Asst_1', '客服',
    'javascript:x', 'https://a.b', '{', '{"a":', '', ' ', 'EXECUTE_CARD_ACTION', 'IncludeEmployees', '、', 'NaN', '1e309'];
  function value(next: () => number, depth: number): unknown {
    const r = next();
    if (depth > 4 || r < 0.25) return WORDS[Math.floor(next() * WORDS.length)];
    if (r < 0.35) return Math.floor(next() * 1e9) - 5e8;
    if (r < 0.4) return [null, undefined, true, false, NaN, Infinity][Math.floor(next() * 6)];
    if (r < 0.55) return Array.from({ length: Math.floor(next() * 4) }, () => value(next, depth + 1));
    const object: Record<string, unknown> = {};
    for (let i = Math.floor(next() * 6); i > 0; i--) object[KEYS[Math.floor(next() * KEYS.length)]] = value(next, depth + 1);
    return next() < 0.3 ? JSON.stringify(object) : object;
  }

  test('never throws on 3000 generated contents', () => {
    const next = rng(20260616);
    const failures: string[] = [];
    for (let i = 0; i < 3000; i++) {
      const content = value(next, 0);
      const ctx = next() < 0.5 ? context : (value(next, 2) as InterpretContext);
      try {
        const result = interpretMessageContent(content, ctx);
        if (result !== null && !['event', 'template', 'text'].includes(result.type)) failures.push(`bad type for ${String(i)}`);
      } catch (error) {
        failures.push(`${i}: ${String(error)}`);
      }
    }
    expect(failures).toEqual([]);
  }, 60_000);
});
