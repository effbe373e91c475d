// The item record a host and its frame are given, made from a catalogue item for the place that shows it,
// and the host's list of mini-apps that `getNuboItem` may name: the built-in demonstration entries, the
// catalogue, then the shown item itself.
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import type { NuboHostItem } from './host/nubo-host';

export interface NuboShownItem extends NuboHostItem {
  applyType: 'Popup' | 'Embed';
  location: string;
  serviceNumberIds: string[];
  preventDefaultClose: boolean;
  notReadNumber?: unknown;
  unreadNumber?: unknown;
  showDot?: unknown;
  showBadge?: unknown;
}

function shownItem(item: NuboRuntimeItem, location: string): NuboShownItem {
  const shown: NuboShownItem = {
    id: item.id,
    name: item.name,
    title: item.title,
    url: item.url,
    applyType: item.displayType === 'Popup' ? 'Popup' : 'Embed',
    location,
    serviceNumberIds: [...item.serviceNumberIds],
    preventDefaultClose: item.preventDefaultClose,
  };
  if (item.displayType !== undefined) shown.displayType = item.displayType;
  for (const key of ['notReadNumber', 'unreadNumber', 'showDot', 'showBadge'] as const) if (item[key] !== undefined) shown[key] = item[key];
  return shown;
}

/** For the mini-app view. */
export const toNuboFrameItem = (item: NuboRuntimeItem): NuboShownItem => shownItem(item, 'MainFrame');

/** For a placement of a chat room (Toolbar, Extend, Embed, MessageMenu, CustomerProfile, ...). */
export const toNuboRoomItem = (item: NuboRuntimeItem, placement: string): NuboShownItem => shownItem(item, placement);

interface NuboDemoItem extends NuboHostItem {
  nuboKey: string;
  tenantId: string;
  location: string;
  displayLocation: string;
  incomingNubo: string;
  notReadNumber: number;
  showDot: boolean;
  useDot: boolean;
}

const demo = (fields: Omit<NuboDemoItem, 'tenantId' | 'userType' | 'applyType'>): NuboDemoItem => ({ ...fields, tenantId: 'demo-tenant', userType: 'employee', applyType: fields.displayType });

// Addresses of the partner pages the demonstration entries name; only `getNuboItem` reports them.
const VELCARD_URL = 'https://velcard.example.com/crm';
const HELPER_BOT_URL = 'https://wexa.example.com/helper';

/** Built-in demonstration entries, so a mini-app can name them with `getNuboItem`. */
export const nuboDemoItems: readonly NuboDemoItem[] = [
  demo({ id: 'nubo-velcard', nuboKey: 'nubo.velcard.main', name: 'Velcard', title: 'Velcard CRM', url: VELCARD_URL, displayType: 'Embed', location: 'MainFrame', displayLocation: 'All', incomingNubo: 'incoming', notReadNumber: 0, showDot: false, useDot: true }),
  demo({ id: 'nubo-customer-card', nuboKey: 'nubo.customer.card', name: '客户名片', title: '客户名片 (Nubo)', url: '/nubo/customer-card.html', displayType: 'Embed', location: 'ChatRoomExt', displayLocation: 'Contact', incomingNubo: 'incoming', notReadNumber: 2, showDot: true, useDot: true }),
  demo({ id: 'nubo-helper-bot', nuboKey: 'nubo.wexa.helper', name: 'Wexa 助手', title: 'Wexa 助手', url: HELPER_BOT_URL, displayType: 'Popup', location: 'Toolbar', displayLocation: 'All', incomingNubo: 'wexa-helper', notReadNumber: 0, showDot: false, useDot: false }),
];

/** The lists merged by id in order: a later entry replaces an earlier one with the same id in its place. */
export function mergeNuboItems(...lists: ReadonlyArray<readonly NuboHostItem[]>): NuboHostItem[] {
  const merged = new Map<string, NuboHostItem>();
  for (const list of lists) for (const entry of list) merged.set(entry.id, entry);
  return [...merged.values()];
}

/** The item list of a host showing `item`: the demonstration entries, the catalogue, the item itself. */
export const hostItemList = (catalogue: readonly NuboRuntimeItem[], item: NuboHostItem): NuboHostItem[] =>
  mergeNuboItems(nuboDemoItems, catalogue.map(toNuboFrameItem), [item]);
