import { describe, expect, it, vi } from 'vitest';
import {
  acceptedLabel, capCodePoints, checkLabelToAdd, choiceOf, endServiceRequest, formatElapsed, handoverRequest, mayCancelHandover, servingIdentity, showsServiceBar,
  toPendingHandovers, userServes, type EndServiceLabel, type IdentityChoice,
} from './service-rules';

const t = (key: string, options?: Record<string, unknown>) => (options ? `${key}:${JSON.stringify(options)}` : key);

describe('service bar', () => {
  it.each([
    ['a served service room', { roomType: 'SERVICES', sessionStatus: 'AgentActive' }, true],
    ['the last session when the room has no status', { roomType: 'SERVICES', serviceRoomCheckData: { lastSession: { status: 'AgentActive' } } }, true],
    ['a robot-served room', { roomType: 'SERVICES', sessionStatus: 'RobotActive' }, false],
    ['a team room', { roomType: 'SERVICE_MEMBER', sessionStatus: 'AgentActive' }, false],
  ] as const)('shows in %s: %s', (_name, room, shown) => {
    expect(showsServiceBar(room as never)).toBe(shown);
  });

  it('knows the user serves by the room agent, else the last session agent', () => {
    expect(userServes({ roomType: 'SERVICES', agentId: 'e1' } as never, new Set(['e1']))).toBe(true);
    expect(userServes({ roomType: 'SERVICES', serviceRoomCheckData: { lastSession: { agentId: 'e2' } } } as never, new Set(['e1']))).toBe(false);
  });

  const BOSS = { id: 'b', name: '商務', type: 'Boss' };
  const ASSISTANT = { id: 'a', name: '助理', type: 'Assistant' };
  const OFFICIAL = { id: 'o', name: '官方', type: 'Official' };
  it.each([
    ['an owner before any choice', [OFFICIAL, ASSISTANT, BOSS], true, null, 'owner', 'b'],
    ['an owner without a business identity', [OFFICIAL, ASSISTANT], true, null, 'owner', 'a'],
    ['a secretary before any choice', [BOSS, ASSISTANT], false, null, 'assistant', 'a'],
    // The first identity stands in for a missing assistant identity; the secretary still serves as an assistant.
    ['a secretary of a number with only a business identity', [BOSS], false, null, 'assistant', 'b'],
    ['a secretary who chose the business identity', [BOSS, ASSISTANT], false, choiceOf(BOSS), 'owner', 'b'],
    ['an owner who chose the assistant identity', [BOSS, ASSISTANT], true, choiceOf(ASSISTANT), 'assistant', 'a'],
    ['a secretary who chose the business without identities', [], false, { kind: 'owner' }, 'owner', undefined],
    ['a choice whose identity went away', [ASSISTANT], false, choiceOf(BOSS), 'owner', 'a'],
  ] as const)('serves as %s', (_name, identities, owner, choice, kind, id) => {
    const served = servingIdentity(identities, owner, choice as IdentityChoice | null);
    expect([served.kind, served.identity?.id]).toEqual([kind, id]);
  });

  it.each([
    [0, '00:00:00'],
    [59_999, '00:00:59'],
    [3_723_000, '01:02:03'],
    [-5, '00:00:00'],
  ])('elapsed %i ms is %s', (ms, text) => {
    expect(formatElapsed(ms)).toBe(text);
  });
});

describe('handover', () => {
  it.each([
    ['a chosen reason alone', 'too_busy', '  ', { roomId: 'r', reason: 'too_busy' }],
    ['a chosen reason keeps the typed note', 'must_leave', ' 十分鐘後回來 ', { roomId: 'r', reason: 'must_leave', reasonText: '十分鐘後回來' }],
    ['the note alone', null, '客戶要英文服務', { roomId: 'r', reason: '客戶要英文服務' }],
    ['neither', null, ' ', null],
  ] as const)('%s', (_name, chosen, note, request) => {
    expect(handoverRequest('r', chosen, note)).toEqual(request);
  });

  it('cuts a 25-character note to 20', () => {
    expect(Array.from(capCodePoints('一'.repeat(25), 20))).toHaveLength(20);
  });

  it.each([
    ['the sponsor of the room handover', { isTransfer: true, sponsorId: 'e1' }, { status: 'idle' }, true],
    ['a colleague', { isTransfer: true, sponsorId: 'e2' }, { status: 'idle' }, false],
    ['the server when no sponsor is known', { isTransfer: true }, { status: 'idle' }, true],
    ['the identity that started the local handover', {}, { status: 'waiting', initiatedBy: '小幫手' }, true],
    ['another identity', {}, { status: 'waiting', initiatedBy: '老闆' }, false],
  ] as const)('may cancel: %s', (_name, room, local, may) => {
    expect(mayCancelHandover(room, local as never, { ownIds: new Set(['e1']), serves: true, identityName: '小幫手' })).toBe(may);
  });

  it('names the acceptor by the first four characters unless it is the user', () => {
    expect(acceptedLabel('王小明', '王小明', t)).toBe('handover.accepted');
    expect(acceptedLabel('Alexander', '王小明', t)).toBe('handover.acceptedBy:{"name":"Alex"}');
  });

  it('drops waiting handovers without id or room and explains a reason code', () => {
    const items = toPendingHandovers([{ id: 'h1', roomId: 'r1', reason: 'too_busy' }, { id: 'h2', roomId: ' ' }, { roomId: 'r3' }, { id: 'h4', roomId: 'r4', reason: 'too_busy', reasonText: ' 要下班 ' }], t);
    expect(items.map((i) => [i.id, i.reasonText])).toEqual([['h1', 'transferReasons.tooBusy'], ['h4', '要下班']]);
  });
});

describe('ending a service', () => {
  const catalogue: EndServiceLabel[] = [{ id: 'l1', name: 'VIP' }, { id: 'l2', name: '回訪' }, { id: 'end-seed-舊', name: '舊', local: true }];

  it.each([
    ['a full label the customer lacks', 'VIP', [], 100, 10, { kind: 'usage', name: 'VIP' }],
    ['a full label the customer already has', 'VIP', ['VIP'], 100, 10, null],
    ['a label with room', '回訪', [], 99, 10, null],
    ['a new label as the 51st', '新客', [], 0, 49, { kind: 'tenant' }],
    ['a new label as the 50th', '新客', [], 0, 48, null],
  ] as const)('%s', async (_name, name, bound, usage, labels, refusal) => {
    const counts = { usage: vi.fn(async () => usage), labels: vi.fn(async () => labels) };
    expect(await checkLabelToAdd(name, catalogue, bound, counts)).toEqual(refusal);
  });

  it('sends the labels with their ids, local ones by name, the note and the reminder', () => {
    const request = endServiceRequest({
      roomId: 'r1', contactId: 'c1', serviceNumberId: 'sn', note: ' 喜歡早上聯絡 ', reminderText: ' 回訪 ', reminderTime: new Date(5000),
      oldLabels: ['VIP'], selectedLabels: ['回訪', '新客'], catalogue: [...catalogue, { id: 'end-seed-新客', name: '新客', local: true }],
    });
    expect(request).toEqual({
      roomId: 'r1', contactId: 'c1', contactDescription: { description: '喜歡早上聯絡' },
      labelOperations: { serviceNumberId: 'sn', oldBindLabels: [{ labelName: 'VIP', labelId: 'l1' }], currentBindLabels: [{ labelName: '回訪', labelId: 'l2' }, { labelName: '新客' }] },
      todo: { title: '回訪', remindTime: 5000 },
    });
    expect(endServiceRequest({ roomId: 'r1', note: '', reminderText: '', reminderTime: null, oldLabels: [], selectedLabels: [], catalogue })).toEqual({ roomId: 'r1' });
  });
});
