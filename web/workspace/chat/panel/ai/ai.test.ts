import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { ChatRoom } from '@/data/records';
import { aiContentText, aiNoticeOf, consultAllowed, consultMessage, mergeById, sessionOfRoom, suggestionsAllowed, type PanelMessage } from './ai-rules';
import { backendAiSource, type AiSource } from './ai-data';
import { setConsultSource, useConsultStore } from './consult-store';

const room = (fields: Partial<ChatRoom>): ChatRoom =>
  ({ id: 'r1', roomType: 'SERVICES', sessionId: 's1', sessionStatus: 'AgentActive', agentId: 'agent-2', serviceRoomCheckData: { useAssistAI: true, useConsultAI: true }, ...fields }) as ChatRoom;
const me = { ownIds: new Set(['agent-1']), isOwner: false };
const owner = { ownIds: new Set(['owner-1']), isOwner: true };

describe('who gets the AI helpers', () => {
  it.each([
    ['the serving agent', room({ agentId: 'agent-1' }), me, true],
    ['the owner while another agent serves, with the flag as 1', room({ serviceRoomCheckData: { useAssistAI: 1 as unknown as boolean } }), owner, true],
    ['another agent', room({}), me, false],
    ['a room without a session', room({ sessionId: undefined, agentId: 'agent-1' }), me, false],
    ['a session taken from the last session of the check data', room({ sessionId: undefined, agentId: 'agent-1', serviceRoomCheckData: { useAssistAI: true, lastSession: { sessionId: 's9' } } }), me, true],
    ['a robot-served session', room({ agentId: 'agent-1', sessionStatus: 'RobotActive' }), me, false],
    ['the flag off', room({ agentId: 'agent-1', serviceRoomCheckData: { useAssistAI: false } }), me, false],
    ['a group room', room({ agentId: 'agent-1', roomType: 'LINE_GROUP' }), me, false],
  ])('suggestions for %s: %s', (_who, value, viewer, expected) => expect(suggestionsAllowed(value, viewer)).toBe(expected));

  it.each([
    ['the serving agent', room({ agentId: 'agent-1' }), me, true],
    ['the agent of the last session when the room names none', room({ agentId: undefined, serviceRoomCheckData: { useConsultAI: true, lastSession: { agentId: 'agent-1' } } }), me, true],
    ['another agent', room({}), me, false],
    ['a user whose identities are unknown', room({ agentId: 'agent-1' }), { ownIds: new Set<string>(), isOwner: true }, false],
    ['the consult flag off', room({ agentId: 'agent-1', serviceRoomCheckData: { useConsultAI: false } }), me, false],
  ])('the consult for %s: %s', (_who, value, viewer, expected) => expect(consultAllowed(value, viewer)).toBe(expected));

  it('takes the session from the room, else the check data, else its last session', () => {
    expect(sessionOfRoom(room({ sessionId: 'a' }))).toBe('a');
    expect(sessionOfRoom(room({ sessionId: undefined, serviceRoomCheckData: { sessionId: 'b', lastSession: { sessionId: 'c' } } as never }))).toBe('b');
    expect(sessionOfRoom(room({ sessionId: undefined, serviceRoomCheckData: { lastSession: { sessionId: 'c' } } }))).toBe('c');
  });
});

describe('AI payloads', () => {
  it.each([
    ['{"text":"hi"}', 'hi'],
    ['{"content":"from content"}', 'from content'],
    ['{"msg":"from msg"}', 'from msg'],
    ['{"other":1}', '{"other":1}'],
    ['plain words', 'plain words'],
    [{ text: 'object text' }, 'object text'],
    [{ other: 2 }, '{"other":2}'],
    [42, ''],
    [null, ''],
  ])('%j reads %j', (raw, expected) => expect(aiContentText(raw)).toBe(expected));

  it('reads pushed notices, unwrapping messageModel, and ignores other events', () => {
    const notice = aiNoticeOf({ name: 'Kova.Notice', code: 'AIAssist', event: 'AIMessage', content: { sessionId: 's1', messageModel: { messageId: 'm1', content: '{"text":"x"}' } } });
    expect(notice).toEqual({ kind: 'suggestion', sessionId: 's1', item: { messageId: 'm1', content: '{"text":"x"}' } });
    expect(aiNoticeOf({ name: 'Kova.Notice', code: 'Consult', event: 'RobotMessage', content: JSON.stringify({ consultId: 'c1', messageModel: { messageId: 'm2' } }) }))
      .toEqual({ kind: 'consult', consultId: 'c1', item: { messageId: 'm2' } });
    expect(aiNoticeOf({ name: 'Kova.Notice', code: 'AIAssist', event: 'Create', content: {} })).toBeNull();
    expect(aiNoticeOf({ name: 'Kova.Message', code: 'Consult', event: 'RobotMessage', content: {} })).toBeNull();
  });

  it('merges by id: the later copy wins and the list is in time order', () => {
    const at = (id: string, minute: number, content = id): PanelMessage => ({ id, content, timestamp: new Date(Date.UTC(2026, 0, 1, 0, minute)).toISOString(), isAI: true, senderName: 'AI' });
    const merged = mergeById([at('a', 1), at('b', 3)], [at('c', 2), at('a', 1, 'a again')]);
    expect(merged.map((m) => [m.id, m.content])).toEqual([['a', 'a again'], ['c', 'c'], ['b', 'b']]);
  });

  it('names consult messages by messageId, else id; the user\'s own are not AI', () => {
    const isMe = (id: string | undefined) => id === 'agent-1';
    const names = { me: '我', ai: 'AI咨询' };
    expect(consultMessage({ id: 'x', messageId: 'm', senderId: 'agent-1' }, 'f', isMe, names)).toMatchObject({ id: 'm', isAI: false, senderName: '我' });
    expect(consultMessage({ id: 'x', senderId: 'bot' }, 'f', isMe, names)).toMatchObject({ id: 'x', isAI: true, senderName: 'AI咨询' });
    expect(consultMessage({ content: 'hi' }, 'f', isMe, names)).toMatchObject({ id: 'f', content: 'hi' });
  });
});

describe('the consult store', () => {
  const names = { me: '我', ai: 'AI咨询' };
  const isMe = (id: string | undefined) => id === 'agent-1';
  let calls: string[];
  let answer: { resolve(id: string): void } | null;
  let failSend: boolean;
  const source: AiSource = {
    suggestions: async () => [],
    startConsult: (roomId) => {
      calls.push(`start ${roomId}`);
      return new Promise((resolve) => (answer = { resolve }));
    },
    consultMessages: async (consultId) => {
      calls.push(`messages ${consultId}`);
      return [{ id: 'q1', content: '{"text":"earlier"}', sendTime: 1, senderId: 'agent-1' }];
    },
    sendConsult: async (roomId, text) => {
      calls.push(`send ${roomId} ${text}`);
      if (failSend) throw new Error('發送 AI 諮詢訊息失敗');
    },
  };
  beforeEach(() => {
    calls = [];
    answer = null;
    failSend = false;
    setConsultSource(source);
    useConsultStore.getState().reset();
  });
  afterEach(() => setConsultSource(backendAiSource));
  const store = () => useConsultStore.getState();
  const until = async (check: () => boolean) => {
    for (let i = 0; i < 50 && !check(); i += 1) await Promise.resolve();
    expect(check()).toBe(true);
  };

  it('starts one consult for two opens in flight, and a reopen reads without starting again', async () => {
    const first = store().open('r1', names, isMe);
    const second = store().open('r1', names, isMe);
    await until(() => answer !== null);
    answer!.resolve('c1');
    await Promise.all([first, second]);
    expect(calls.filter((c) => c.startsWith('start'))).toEqual(['start r1']);
    await store().open('r1', names, isMe);
    expect(calls.filter((c) => c.startsWith('start'))).toEqual(['start r1']);
    expect(store().rooms.r1!.messages.map((m) => [m.id, m.content, m.isAI])).toEqual([['q1', 'earlier', false]]);
  });

  it('a failed send takes the agent\'s line back out and rejects, so the caller keeps the text', async () => {
    const opening = store().open('r1', names, isMe);
    await until(() => answer !== null);
    answer!.resolve('c1');
    await opening;
    failSend = true;
    await expect(store().send('r1', '  退貨怎麼辦  ', '示範客服')).rejects.toThrow('發送 AI 諮詢訊息失敗');
    expect(calls.at(-1)).toBe('send r1 退貨怎麼辦');
    expect(store().rooms.r1!.messages.map((m) => m.id)).toEqual(['q1']);
    expect(store().rooms.r1!.sending).toBe(false);
  });

  it('takes pushed answers only for the room\'s consult, and forgets everything on a session reset', async () => {
    const opening = store().open('r1', names, isMe);
    await until(() => answer !== null);
    answer!.resolve('c1');
    await opening;
    store().receive('r1', 'other', { messageId: 'a0', content: 'wrong consult' }, names, isMe);
    store().receive('r1', 'c1', { messageId: 'a1', content: '{"text":"答案"}', sendTime: 2, senderId: 'bot' }, names, isMe);
    expect(store().rooms.r1!.messages.map((m) => [m.id, m.isAI])).toEqual([['q1', false], ['a1', true]]);
    store().reset();
    expect(store().rooms).toEqual({});
  });
});
