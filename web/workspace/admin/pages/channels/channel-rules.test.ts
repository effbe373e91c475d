import { describe, expect, test } from 'vitest';
import { boundDetail, boundInfo, CHANNEL_CARDS, cardDisabled, channelStatesOf, connectedCount, credentialProblems } from './channel-rules';

describe('channel cards', () => {
  test.each([
    { answer: null, connected: 0, lineDisabled: true },
    { answer: { lineLogin: { channelId: '1' }, line: null, facebook: 'yes' }, connected: 1, lineDisabled: false },
    { answer: { lineLogin: {}, line: {}, facebook: {}, instagram: {} }, connected: 4, lineDisabled: false },
  ])('$answer: $connected bound, LINE OA disabled $lineDisabled', ({ answer, connected, lineDisabled }) => {
    const states = channelStatesOf(answer);
    expect(connectedCount(states)).toBe(connected);
    expect(cardDisabled(CHANNEL_CARDS[1], states)).toBe(lineDisabled);
    expect(CHANNEL_CARDS.filter((card) => card.key !== 'line').some((card) => cardDisabled(card, states))).toBe(false);
  });

  test.each([
    { state: { channelId: '1650', pageName: 'p', providerId: 'pv', name: 'n' }, detail: '1650', info: 'pv' },
    { state: { channelId: ' ', pageName: '粉專', name: 'n' }, detail: '粉專', info: '粉專' },
    { state: { name: 'kova.demo' }, detail: undefined, info: 'kova.demo' },
    { state: { channelId: 12 }, detail: undefined, info: undefined },
  ])('a bound card shows $detail and $info', ({ state, detail, info }) => {
    expect(boundDetail(state)).toBe(detail);
    expect(boundInfo(state)).toBe(info);
  });
});

describe('LINE credentials', () => {
  const good = { providerId: '1234567890', channelId: '2234567890', channelSecret: '0123456789abcdef0123456789ABCDEF' };
  test.each([
    { change: {}, problems: {} },
    { change: { providerId: '', channelSecret: '   ' }, problems: { providerId: 'required', channelSecret: 'required' } },
    { change: { channelId: '22345 67890' }, problems: { channelId: 'spaces' } },
    { change: { channelSecret: ` ${good.channelSecret}` }, problems: { channelSecret: 'spaces' } },
    { change: { channelId: '223456789' }, problems: { channelId: 'format' } },
    { change: { providerId: '12345678901' }, problems: { providerId: 'format' } },
    { change: { channelSecret: 'g'.repeat(32) }, problems: { channelSecret: 'format' } },
    { change: { channelSecret: 'a'.repeat(31) }, problems: { channelSecret: 'format' } },
  ])('$change gives $problems', ({ change, problems }) => {
    expect(credentialProblems({ ...good, ...change })).toEqual(problems);
  });
});
