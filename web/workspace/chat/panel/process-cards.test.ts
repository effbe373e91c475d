import { describe, expect, it } from 'vitest';
import { CARD_SYNC_INTERVAL_MS, cardActionOf, createSyncGate, isOpenTransferCard, roomIdInCard } from './process-cards';

describe('process cards', () => {
  it.each([
    ['a waiting handover card', { type: 'Process', text: JSON.stringify({ event: 'TransferStart', status: 'Start' }) }, true],
    ['the card as an object', { type: 'process', text: { event: 'TransferStart', status: 'Start' } }, true],
    ['a finished handover', { type: 'process', text: { event: 'TransferStart', status: 'Complete' } }, false],
    ['another process', { type: 'process', text: { event: 'Approval', status: 'Start' } }, false],
    ['a template', { type: 'template', text: { event: 'TransferStart', status: 'Start' } }, false],
    ['unreadable text', { type: 'process', text: '{broken' }, false],
  ])('%s is a waiting card: %s', (_what, structuredContent, expected) => expect(isOpenTransferCard({ structuredContent })).toBe(expected));

  it('lets one sync on view through per room and viewer within 180000 ms', () => {
    const gate = createSyncGate();
    const start = 1_000_000;
    expect([
      gate('team', 'u1', start),
      gate('team', 'u1', start + CARD_SYNC_INTERVAL_MS - 1),
      gate('team', 'u2', start + 1),
      gate('other', 'u1', start + 1),
      gate('team', 'u1', start + CARD_SYNC_INTERVAL_MS),
    ]).toEqual([true, false, true, true, true]);
  });

  const isMe = (id: string | undefined) => id === 'me';
  it.each([
    ['open merge detail', { code: 'OPEN_MERGE_DETAIL', data: '{"sourceRoomId":"room-a"}' }, { kind: 'openMerge', sourceRoomId: 'room-a' }],
    ['open merge detail without a room', { code: 'OPEN_MERGE_DETAIL', data: '{}' }, null],
    ['cancel', { code: 'TRANSFER_PROCESS_PENDING_ACTION', data: '{"kind":"cancel","sponsorId":"other"}' }, { kind: 'handover', cancel: true }],
    ['accept', { code: 'TRANSFER_PROCESS_PENDING_ACTION', data: '{"kind":"accept","sponsorId":"me"}' }, { kind: 'handover', cancel: false }],
    ['no kind, the user is the sponsor', { code: 'TRANSFER_PROCESS_PENDING_ACTION', data: '{"sponsorId":"me"}' }, { kind: 'handover', cancel: true }],
    ['no kind, someone else sponsored', { code: 'TRANSFER_PROCESS_PENDING_ACTION', data: '{"sponsorId":"other"}' }, { kind: 'handover', cancel: false }],
    ['execute with a target', { code: 'EXECUTE_PROCESS_ACTION', data: '{"postbackData":"processCardId=card-1&action=Accept","targetRoomId":"room-b"}' },
      { kind: 'execute', postbackData: 'processCardId=card-1&action=Accept', targetRoomId: 'room-b' }],
    ['execute without post-back data', { code: 'EXECUTE_PROCESS_ACTION', data: '{"targetRoomId":"room-b"}' }, null],
    ['malformed data', { code: 'EXECUTE_PROCESS_ACTION', data: '{oops' }, null],
    ['an unknown code', { code: 'OPEN_URL', data: '{"url":"x"}' }, null],
  ])('%s', (_what, action, expected) => expect(cardActionOf(action, isMe)).toEqual(expected));

  it.each([
    ['in the text', { text: JSON.stringify({ roomId: 'r-text' }), roomId: 'r-top' }, 'r-text'],
    ['in the content\'s own content', { content: { content: { roomId: 'r-deep' } } }, 'r-deep'],
    ['at the top only', { roomId: 'r-top' }, 'r-top'],
    ['nowhere', { text: 'plain' }, undefined],
  ])('finds the card\'s room %s', (_where, structured, expected) => expect(roomIdInCard(structured)).toBe(expected));
});
