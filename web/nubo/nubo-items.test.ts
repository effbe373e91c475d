import { describe, expect, it } from 'vitest';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { hostItemList, mergeNuboItems, nuboDemoItems, toNuboFrameItem, toNuboRoomItem } from './nubo-items';

const app = (fields: Partial<NuboRuntimeItem> = {}): NuboRuntimeItem => ({
  id: 'a', name: 'a', title: 'A', displayName: 'A', url: 'https://apps.example/a', supportDevice: 'Desktop', serviceNumberIds: ['sn-1'], roomTypes: [], preventDefaultClose: false, ...fields,
});

describe('host items made from catalogue items', () => {
  it.each([
    ['a popup keeps its kind', app({ displayType: 'Popup' }), 'MainFrame', { applyType: 'Popup', displayType: 'Popup', location: 'MainFrame' }],
    ['anything else is embedded', app({ displayType: 'room' }), 'MainFrame', { applyType: 'Embed', displayType: 'room' }],
    ['unread state is carried only when given', app({ notReadNumber: 2, showDot: true }), 'MainFrame', { notReadNumber: 2, showDot: true }],
    ['a close the app keeps for itself', app({ preventDefaultClose: true }), 'MainFrame', { preventDefaultClose: true, serviceNumberIds: ['sn-1'] }],
  ])('%s', (_name, item, _placement, expected) => {
    expect(toNuboFrameItem(item)).toMatchObject(expected);
    expect(toNuboFrameItem(item)).not.toHaveProperty('unreadNumber');
  });

  it('a room item names its placement', () => {
    expect(toNuboRoomItem(app(), 'MessageMenu')).toMatchObject({ id: 'a', location: 'MessageMenu', url: 'https://apps.example/a' });
  });

  it('merges by id in order, a later entry taking the earlier one\'s place', () => {
    const merged = mergeNuboItems([{ id: 'x', name: 'x1', url: '' }, { id: 'y', name: 'y', url: '' }], [{ id: 'x', name: 'x2', url: '' }], [{ id: 'z', name: 'z', url: '' }]);
    expect(merged.map((i) => `${i.id}:${i.name}`)).toEqual(['x:x2', 'y:y', 'z:z']);
  });

  it('a host knows the demonstration entries, the catalogue and its own item, the catalogue\'s card replacing the built-in one', () => {
    const card = app({ id: 'nubo-customer-card', url: 'http://127.0.0.1:9/nubo/customer-card.html' });
    const list = hostItemList([card, app({ id: 'b' })], toNuboFrameItem(app({ id: 'shown', url: 'https://apps.example/shown?x=1' })));
    expect(list.map((i) => i.id)).toEqual(['nubo-velcard', 'nubo-customer-card', 'nubo-helper-bot', 'b', 'shown']);
    expect(list[1]!.url).toBe('http://127.0.0.1:9/nubo/customer-card.html');
    expect(nuboDemoItems.map((i) => [i.nuboKey, i.applyType, i.notReadNumber])).toEqual([['nubo.velcard.main', 'Embed', 0], ['nubo.customer.card', 'Embed', 2], ['nubo.wexa.helper', 'Popup', 0]]);
  });
});
