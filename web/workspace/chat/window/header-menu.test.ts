import { describe, expect, it } from 'vitest';
import type { ChatRoom } from '@/data/records';
import { compactMenuItems, filterEntryShown, type HeaderFacts } from './header-menu';
import { rightPanelKindOf } from './right-panel';

const facts = (roomType: ChatRoom['roomType'], extra: Partial<HeaderFacts> = {}): HeaderFacts => {
  const room = { id: 'r1', roomType } as ChatRoom;
  return { room, panelKind: rightPanelKindOf(room), merged: false, aiSuggestions: false, ...extra };
};

describe('the compact window menu and the filter entry by room', () => {
  it.each([
    ['a service room with AI suggestions', facts('SERVICES', { aiSuggestions: true }), ['layout', 'aiSuggestions', 'panel', 'filter'], true],
    ['a service room without AI suggestions', facts('SERVICES'), ['layout', 'panel', 'filter'], true],
    // A merged room opens no panel: neither the panel item nor the filter, even while the kind is still known.
    ['a merged service room', facts('SERVICES', { merged: true, aiSuggestions: true }), ['layout', 'aiSuggestions'], false],
    ['a merged room whose panel the window already dropped', facts('SERVICES', { merged: true, panelKind: null }), ['layout'], false],
    ['the team room', facts('SERVICE_MEMBER'), ['layout', 'panel', 'filter'], true],
    ['a LINE group', facts('LINE_GROUP'), ['layout', 'panel', 'filter'], true],
    ['a system room: its panel but no filter, and the two system items', facts('SYSTEM'), ['layout', 'panel', 'systemNotice', 'permissionSettings'], false],
    ['a task room without its task has no panel', facts('BUSINESS'), ['layout'], false],
    ['a task room with its task', facts('BUSINESS', { panelKind: 'taskDetails' }), ['layout', 'panel', 'filter'], true],
    ['a room not yet known', { room: undefined, panelKind: null, merged: false, aiSuggestions: false }, ['layout'], false],
  ] as const)('%s', (_name, given, items, filter) => {
    expect(compactMenuItems(given)).toEqual(items);
    expect(filterEntryShown(given)).toBe(filter);
  });
});
