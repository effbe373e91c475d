import { describe, expect, it } from 'vitest';
import { draftOf, emptyDraft, estimateAudience, figuresOf, localInputOf, payloadOf, saveProblemOf, sendTimeText, statusOf, type BroadcastRecord } from './broadcast-rules';
import { appendVariable, messageOfEntry, newMessage } from './message-rules';

const text = (id: string, value: string) => ({ ...newMessage('text', id), text: value });

const NOW = new Date(2026, 5, 1, 12, 0).getTime();
const record = (patch: Partial<BroadcastRecord> = {}): BroadcastRecord => ({ id: 'b1', name: 'N', labelIds: ['a'], matchLogic: 'OR', content: [], ...patch });

describe('audience', () => {
  const labels = [{ id: 'A', name: 'A', customerIds: ['1', '2'] }, { id: 'B', name: 'B', customerIds: ['2', '3'] }];
  it.each([
    [['A', 'B'], 'OR', 3],
    [['A', 'B'], 'AND', 1],
    [['A', 'missing'], 'AND', 2],
    [['missing'], 'OR', 0],
    [[], 'OR', 0],
  ] as const)('%j with %s reaches %i', (selected, logic, count) => expect(estimateAudience(labels, selected, logic)).toBe(count));
});

describe('status and figures', () => {
  it.each([
    ['Done', 0, 'done'],
    ['SUCCESS', NOW + 1, 'done'],
    ['Will', 0, 'will'],
    ['', NOW + 60_000, 'scheduled'],
    ['Failed', 0, 'error'],
    ['Sending', 0, 'progress'],
    [null, null, 'progress'],
  ])('status %j at %j is %s', (status, broadcastTime, shown) => expect(statusOf({ status, broadcastTime }, NOW)).toBe(shown));

  it.each([
    [{ targetCustomerCount: 10, successRate: 0.9567, successCount: 9 }, 4, { recipients: 10, success: 9, failed: 0, rate: '95.7%' }],
    [{ targetCustomerCount: 0, successCount: 1, failedCount: 1 }, 4, { recipients: 4, success: 1, failed: 1, rate: '25.0%' }],
    [{ targetCustomerCount: 3, successCount: null }, 0, { recipients: 3, success: null, failed: null, rate: null }],
    [{ targetCustomerCount: 0, failedCount: 0 }, 0, { recipients: 0, success: 0, failed: 0, rate: null }],
  ])('figures of %j', (patch, estimate, figures) => expect(figuresOf(record(patch), estimate)).toEqual(figures));

  it('send time is local, none is "now"', () => {
    expect(sendTimeText(new Date(2026, 0, 2, 3, 4).getTime())).toBe('2026-01-02 03:04');
    expect(sendTimeText(0)).toBeNull();
    expect(sendTimeText(null)).toBeNull();
  });
});

describe('drafts', () => {
  it.each([
    ['', '{customer}', '{customer}'],
    ['Hi', '{customer}', 'Hi {customer}'],
  ])('appending to %j', (text, variable, result) => expect(appendVariable(text, variable)).toBe(result));

  it.each([
    [{ type: 'Text', content: '{"text":"hi"}' }, 'hi'],
    [{ type: 'text', content: '{"content":"hey"}' }, 'hey'],
    [{ type: 'Text', content: 'plain' }, 'plain'],
    [{ type: 'Image', content: '{"url":"x"}' }, null],
  ])('text of %j', (entry, value) => {
    const message = messageOfEntry(entry, 1);
    expect(message.type === 'text' ? message.text : null).toBe(value);
  });

  it('a broadcast scheduled yesterday opens one minute from now; no content gives one empty text', () => {
    const draft = draftOf(record({ broadcastTime: NOW - 86_400_000, content: [] }), NOW);
    expect([draft.sendMode, draft.scheduledAt]).toEqual(['scheduled', localInputOf(NOW + 60_000)]);
    expect(draft.messages).toEqual([newMessage('text', 'broadcast-message-1')]);
    const later = draftOf(record({ broadcastTime: NOW + 7_200_000, content: [{ type: 'Text', content: '{"text":"a"}' }, { type: 'Image' }, { type: 'Text', content: '{"text":"b"}' }] }), NOW);
    expect([later.scheduledAt, later.messages.map((m) => [m.type, m.text])]).toEqual([localInputOf(NOW + 7_200_000), [['text', 'a'], ['image', ''], ['text', 'b']]]);
  });

  it.each([
    [{}, 'nameRequired'],
    [{ name: ' x ' }, 'contentRequired'],
    [{ name: 'x', messages: [text('m', 'a'.repeat(201))] }, 'contentRequired'],
    [{ name: 'x', messages: [text('m', 'hi')] }, 'labelRequired'],
    [{ name: 'x', messages: [text('m', 'hi')], labelIds: ['a'], sendMode: 'scheduled' }, 'scheduledAtRequired'],
    [{ name: 'x', messages: [text('m', 'hi')], labelIds: ['a'], sendMode: 'scheduled', scheduledAt: localInputOf(NOW - 60_000) }, 'scheduledAtPast'],
    [{ name: 'x', messages: [text('m', 'hi')], labelIds: ['__fixed_vip_tag__'] }, 'vipLabelNotReady'],
    [{ name: 'x', messages: [text('m', 'hi')], labelIds: ['a'], sendMode: 'scheduled', scheduledAt: localInputOf(NOW + 120_000) }, null],
  ] as const)('save problem of %j: %s', (patch, problem) => expect(saveProblemOf({ ...emptyDraft(), ...patch, messages: [...('messages' in patch ? patch.messages : emptyDraft().messages)] } as never, NOW)).toBe(problem));

  it('saves the kept texts in order with their positions, and the time only when scheduled', () => {
    const draft = { ...emptyDraft(), id: 'b1', name: ' 促銷 ', remark: ' r ', labelIds: ['a'], messages: [text('1', ' one '), text('2', ' '), text('3', 'three')] };
    const payload = payloadOf(draft, 'sn');
    expect(payload).toEqual({ id: 'b1', serviceNumberId: 'sn', name: '促銷', remark: 'r', labelIds: ['a'], matchLogic: 'OR', channel: 'Preset', content: [
      { index: 1, type: 'Text', content: '{"text":"one"}' }, { index: 2, type: 'Text', content: '{"text":"three"}' }] });
    const at = localInputOf(NOW + 3_600_000);
    expect(payloadOf({ ...draft, sendMode: 'scheduled', scheduledAt: at }, 'sn').broadcastTime).toBe(new Date(at).getTime());
  });
});
