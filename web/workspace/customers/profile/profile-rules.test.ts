import { describe, expect, it } from 'vitest';
import {
  draftWithNames, effectiveContactType, exceedsTeamLimit, initialProfileTab, isRestricted, keptProfileTab, labelChanges, profileValues, type ProfileTab,
} from './profile-rules';

const label = (name: string, id = `id-${name}`) => ({ id, name, color: '#000000' });

describe('profile values', () => {
  it('takes the record first, the inputs as fallbacks, and the detail description for blank notes', () => {
    const values = profileValues(
      { customerId: 'c9', customerName: '輸入名', clientAlias: '  ', customer: { id: 'c1', name: ' 王 ', avatar: '', channels: [], tags: [], firstContact: '', lastContact: '', totalConversations: 0, remarkName: ' 小王 ', entrySourceId: 'sn-1', notes: ' ' } },
      { description: '詳情備註' },
    );
    expect(values).toMatchObject({ id: 'c1', name: '王', remarkName: '小王', serviceNumberId: 'sn-1', notes: '詳情備註' });
  });

  it.each([
    ['pending: the profile type', true, { contactType: 'Anonymous' }, 'Customer', '', 'Customer'],
    ['pending without a profile type: the last seen', true, null, '', 'Customer', 'Customer'],
    ['finished: the detail first', false, { contactType: 'Anonymous' }, 'Customer', '', 'Anonymous'],
    ['finished without detail: the profile type', false, null, 'Customer', '', 'Customer'],
  ])('contact type, %s', (_name, pending, detail, profileType, lastSeen, type) => expect(effectiveContactType(pending, detail, profileType, lastSeen)).toBe(type));

  it.each([
    [true, 'Customer', true],
    [false, ' ANONYMOUS ', true],
    [false, 'Customer', false],
  ])('pending %j, type %j: restricted %j', (pending, type, restricted) => expect(isRestricted(pending, type)).toBe(restricted));
});

describe('label draft', () => {
  it('adds trimmed new names once, catalogue labels with their own id, new ones as drafts at their position', () => {
    const draft = draftWithNames([label('A')], [' B ', 'A', '', 'C', 'C'], [label('B', 'label-b')]);
    expect(draft.map((l) => [l.id, l.name])).toEqual([['id-A', 'A'], ['label-b', 'B'], ['draft-C-2', 'C']]);
  });

  it('a draft that only removes makes no additions; new names are the added ones missing from the catalogue', () => {
    expect(labelChanges([label('A'), label('B')], [label('A')], [label('A'), label('B')])).toEqual({ added: [], removed: [label('B')], newNames: [] });
    expect(labelChanges([], [label('X'), label('Y')], [label('X')]).newNames).toEqual(['Y']);
  });

  it.each([
    [49, 2, true],
    [48, 2, false],
    [50, 0, false],
  ])('%i labels held and %i new: over the limit %j', (held, fresh, over) => expect(exceedsTeamLimit(held, fresh)).toBe(over));
});

describe('profile tabs', () => {
  const tabs: ProfileTab[] = [{ id: 'details', kind: 'native', label: '' }, { id: 'tasks', kind: 'native', label: '' }, { id: 'extra:x', kind: 'extra', label: '' }];
  it.each([
    [{ seed: { activeTabId: 'extra:x' }, restricted: false }, 'extra:x'],
    [{ seed: { tabIds: ['nubo:a'] }, restricted: false }, 'nubo:a'],
    [{ activeExtraTabId: 'x', restricted: false }, 'extra:x'],
    [{ initialTab: 'nubo', restricted: false }, 'nubo:legacy'],
    [{ initialTab: 'tasks', restricted: true }, 'details'],
    [{ initialTab: 'tasks', restricted: false }, 'tasks'],
  ])('opens %j on %s', (options, tab) => expect(initialProfileTab(options)).toBe(tab));

  it.each([
    ['tasks', false, 'tasks'],
    ['tasks', true, 'details'],
    ['extra:gone', false, 'details'],
  ])('%s (restricted %j) stays %s', (active, restricted, kept) => expect(keptProfileTab(active, tabs, restricted)).toBe(kept));
});
