import { describe, expect, it } from 'vitest';
import {
  messagesViewStateKey, parseMessagesViewState, readMessagesViewState, readSharedLayoutMode, sameMessagesViewState, writeMessagesViewState,
} from './view-state';

function memoryStorage(entries: Record<string, string> = {}) {
  const map = new Map(Object.entries(entries));
  return { getItem: (k: string) => map.get(k) ?? null, setItem: (k: string, v: string) => { map.set(k, v); }, map };
}

describe('messages view state', () => {
  it.each([
    ['account and team', 'acc-1', 't1', 'kova-messages-view-state:acc-1:t1'],
    ['no account, no team', null, '', 'kova-messages-view-state:default:no-tenant'],
  ])('key: %s', (_, account, tenant, key) => {
    expect(messagesViewStateKey(account, tenant)).toBe(key);
  });

  it.each([
    ['a whole state', '{"openRoomIds":["a","b"],"activeRoomId":"b","layoutMode":"single"}', { openRoomIds: ['a', 'b'], activeRoomId: 'b', layoutMode: 'single' }],
    ['wrong kinds fall back field by field', '{"openRoomIds":["a",3,null],"activeRoomId":5,"layoutMode":"tabs"}', { openRoomIds: ['a'], activeRoomId: null, layoutMode: 'single' }],
    ['corrupt JSON: no windows, the shared mode', '{"openRoomIds":["a"', { openRoomIds: [], activeRoomId: null, layoutMode: 'single' }],
    ['an array', '["a"]', { openRoomIds: [], activeRoomId: null, layoutMode: 'single' }],
    ['nothing stored', null, { openRoomIds: [], activeRoomId: null, layoutMode: 'single' }],
    ['a stored multi stays multi', '{"layoutMode":"multi","openRoomIds":"a"}', { openRoomIds: [], activeRoomId: null, layoutMode: 'multi' }],
  ])('%s', (_, text, state) => {
    expect(parseMessagesViewState(text, 'single')).toEqual(state);
  });

  it('round-trips through storage, and the shared mode reads anything but single as multi', () => {
    const store = memoryStorage({ 'kova-shared-chat-layout-mode': 'grid' });
    expect(readSharedLayoutMode(store)).toBe('multi');
    const key = messagesViewStateKey('acc', 't');
    writeMessagesViewState(key, { openRoomIds: ['x', 'y'], activeRoomId: 'y', layoutMode: 'multi' }, store);
    expect(readMessagesViewState(key, 'single', store)).toEqual({ openRoomIds: ['x', 'y'], activeRoomId: 'y', layoutMode: 'multi' });
    expect(readMessagesViewState(messagesViewStateKey('acc', 'other'), 'single', store)).toEqual({ openRoomIds: [], activeRoomId: null, layoutMode: 'single' });
  });

  it.each([
    [{ openRoomIds: ['a', 'b'], activeRoomId: 'a', layoutMode: 'multi' }, true],
    [{ openRoomIds: ['b', 'a'], activeRoomId: 'a', layoutMode: 'multi' }, false],
    [{ openRoomIds: ['a', 'b'], activeRoomId: 'b', layoutMode: 'multi' }, false],
    [{ openRoomIds: ['a', 'b'], activeRoomId: 'a', layoutMode: 'single' }, false],
  ] as const)('same state %#', (other, same) => {
    expect(sameMessagesViewState({ openRoomIds: ['a', 'b'], activeRoomId: 'a', layoutMode: 'multi' }, { ...other, openRoomIds: [...other.openRoomIds] })).toBe(same);
  });
});
