import { describe, expect, it } from 'vitest';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { filterNuboItemsForPlacement, filterNuboSidebarFrames, filterNuboSidebarPopups, readRecentUsage, selectNuboMainFrameItems } from './nubo-placement';

const app = (id: string, fields: Partial<NuboRuntimeItem> = {}): NuboRuntimeItem => ({
  id, name: id, title: id, displayName: id, url: `https://apps.example/${id}`, supportDevice: 'Desktop', displayType: 'room',
  serviceNumberIds: [], roomTypes: [], preventDefaultClose: false, ...fields,
});
const ids = (items: NuboRuntimeItem[]) => items.map((i) => i.id);

describe('mini-apps offered at a placement', () => {
  it.each([
    ['an Embed app never in a room placement', [app('a', { displayType: 'Embed' })], { placement: 'Toolbar' }, []],
    ['room apps compared without case', [app('a', { displayType: 'ROOM' })], { placement: 'Toolbar' }, ['a']],
    ['frames never', [app('a', { displayType: 'frame' })], { placement: 'MainFrame' }, []],
    ['a room header app for the toolbar', [app('a', { displayLocation: 'ChatRoomHeader' })], { placement: 'Toolbar' }, ['a']],
    ['a room header app not for Extend', [app('a', { displayLocation: 'ChatRoomHeader' })], { placement: 'Extend' }, []],
    ['Extend takes ChatRoomExt and ExtMenu', [app('a', { displayLocation: 'ChatRoomExt' }), app('b', { displayLocation: 'ExtMenu' }), app('c', { displayLocation: 'Toolbar' })], { placement: 'Extend' }, ['a', 'b']],
    ['an app for other service numbers', [app('a', { serviceNumberIds: ['sn-2'] }), app('b', { serviceNumberIds: ['sn-1'] })], { placement: 'Toolbar', serviceNumberId: 'sn-1' }, ['b']],
    ['an app for some service numbers without one given', [app('a', { serviceNumberIds: ['sn-1'] })], { placement: 'Toolbar' }, []],
    ['room types matched by alias', [app('a', { roomTypes: ['customer_online'] }), app('b', { roomTypes: ['Services'] }), app('c', { roomTypes: ['LINE_GROUP'] })], { placement: 'Toolbar', roomType: 'SERVICES' }, ['a', 'b']],
    ['not a desktop app', [app('a', { supportDevice: 'Mobile' })], { placement: 'Toolbar' }, []],
    ['a services app in a room folding to businesscustomer', [app('a', { roomTypes: ['services'] })], { placement: 'Toolbar', roomType: 'Business-Customer' }, ['a']],
    ['a services app in a room folding to customeronline', [app('a', { roomTypes: ['services'] })], { placement: 'Toolbar', roomType: ' customer_ONLINE ' }, ['a']],
    ['a services app not in a group', [app('a', { roomTypes: ['services'] })], { placement: 'Toolbar', roomType: 'GROUP' }, []],
    ['a business employee room is a service member room too', [app('a', { roomTypes: ['SERVICE_MEMBER'] })], { placement: 'Toolbar', roomType: 'businessEmployee' }, ['a']],
    ['an unknown room type matches only itself', [app('a', { roomTypes: ['vip_lounge'] }), app('b', { roomTypes: ['lounge'] })], { placement: 'Toolbar', roomType: 'VIP-Lounge' }, ['a']],
    ['the message menu takes its own apps', [app('a', { displayLocation: 'MessageMenu' }), app('b', { displayLocation: 'Toolbar' })], { placement: 'MessageMenu' }, ['a']],
    ['the embed panel takes object-title apps', [app('a', { displayLocation: 'ObjectTitle' })], { placement: 'Embed' }, ['a']],
  ] as const)('%s', (_name, items, query, expected) => {
    expect(ids(filterNuboItemsForPlacement(items as unknown as NuboRuntimeItem[], query))).toEqual(expected);
  });

  it('puts the latest used first and keeps the catalogue order among equals', () => {
    const items = [app('never'), app('early'), app('late'), app('bad')];
    expect(ids(filterNuboItemsForPlacement(items, { placement: 'Toolbar' }, { early: 1000, late: 2000, bad: Number.NaN }))).toEqual(['late', 'early', 'never', 'bad']);
  });

  it.each([
    [null, {}],
    ['not json', {}],
    ['[1,2]', {}],
    ['{"a":5,"b":-1,"c":"7","d":0}', { a: 5 }],
  ])('reads the stored last uses %s', (raw, expected) => {
    expect(readRecentUsage(raw)).toEqual(expected);
  });
});

describe('the sidebar and the mini-app view', () => {
  const catalogue = [app('room'), app('frame-1', { displayType: 'Frame' }), app('embed', { displayType: 'Embed', displayLocation: 'MainFrame' }), app('popup', { displayType: 'Popup' }), app('frame-m', { displayType: 'frame', supportDevice: 'Mobile' })];
  it('the sidebar lists the desktop frames in catalogue order', () => {
    expect(ids(filterNuboSidebarFrames(catalogue))).toEqual(['frame-1']);
  });
  it('the sidebar lists the desktop pop-up apps after them', () => {
    expect(ids(filterNuboSidebarPopups([...catalogue, app('popup-2', { displayType: 'popup' }), app('popup-m', { displayType: 'Popup', supportDevice: 'Mobile' })]))).toEqual(['popup', 'popup-2']);
  });
  it('the view offers the main frame apps, the latest used first', () => {
    expect(ids(selectNuboMainFrameItems(catalogue, { popup: 5 }))).toEqual(['popup', 'room', 'embed']);
  });
  it('the view falls back to every desktop app that is no frame when none is offered for it', () => {
    expect(ids(selectNuboMainFrameItems([app('r1'), app('f', { displayType: 'frame' }), app('r2')]))).toEqual(['r1', 'r2']);
  });
});
