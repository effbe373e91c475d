// Which mini-apps of the catalogue are offered at a placement, and in what order: only desktop apps that
// are no sidebar frames; room placements take only "room" apps; an app's own location must be the
// placement or one the placement accepts; service numbers and room types narrow it; the latest used first.
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { roomTypesMatch } from './nubo-room-types';

export type RecentUsage = Readonly<Record<string, number>>;

const ROOM_PLACEMENTS = new Set(['Toolbar', 'ChatRoomHeader', 'Extend', 'ChatRoomExt', 'ExtMenu', 'Embed', 'ObjectTitle', 'MessageMenu', 'CustomerProfile', 'ContactIndex']);

/** Locations a placement takes besides its own name. */
const ACCEPTED: Readonly<Record<string, readonly string[]>> = {
  Toolbar: ['ChatRoomHeader'],
  Extend: ['ChatRoomExt', 'ExtMenu'],
  Embed: ['ObjectTitle'],
};

export interface PlacementQuery {
  placement: string;
  serviceNumberId?: string;
  roomType?: string;
}

const lastUse = (usage: RecentUsage, id: string): number => {
  const value = usage[id];
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0;
};

export function filterNuboItemsForPlacement(items: readonly NuboRuntimeItem[], query: PlacementQuery, recentUsage: RecentUsage = {}): NuboRuntimeItem[] {
  const { placement, serviceNumberId, roomType } = query;
  const kept = items.filter((item) => {
    const displayType = item.displayType?.toLowerCase() ?? '';
    if (item.supportDevice !== 'Desktop' || displayType === 'frame') return false;
    if (ROOM_PLACEMENTS.has(placement) && displayType !== 'room') return false;
    const location = item.displayLocation;
    if (location && location !== placement && !ACCEPTED[placement]?.includes(location)) return false;
    if (item.serviceNumberIds.length > 0 && !(serviceNumberId && item.serviceNumberIds.includes(serviceNumberId))) return false;
    if (item.roomTypes.length > 0 && !(roomType && item.roomTypes.some((type) => roomTypesMatch(type, roomType)))) return false;
    return true;
  });
  // Sorting is stable: apps used equally late keep the catalogue's order.
  return kept.sort((a, b) => lastUse(recentUsage, b.id) - lastUse(recentUsage, a.id));
}

/** The stored last uses: only finite numbers above 0; anything that is not a JSON object gives none. */
export function readRecentUsage(raw: string | null): Record<string, number> {
  if (!raw) return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return {};
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
  return Object.fromEntries(Object.entries(parsed).filter((entry): entry is [string, number] => typeof entry[1] === 'number' && Number.isFinite(entry[1]) && entry[1] > 0));
}

const isDesktop = (item: NuboRuntimeItem) => item.supportDevice === 'Desktop';
const isFrame = (item: NuboRuntimeItem) => item.displayType?.toLowerCase() === 'frame';

/** The sidebar's mini-apps: desktop frames, in catalogue order. */
export const filterNuboSidebarFrames = (items: readonly NuboRuntimeItem[]): NuboRuntimeItem[] => items.filter((item) => isDesktop(item) && isFrame(item));

/** The pop-up mini-apps the sidebar lists after its frames: desktop apps of display type "Popup", in catalogue order. */
export const filterNuboSidebarPopups = (items: readonly NuboRuntimeItem[]): NuboRuntimeItem[] =>
  items.filter((item) => isDesktop(item) && item.displayType?.toLowerCase() === 'popup');

/** The mini-app view's apps: those offered for the main frame; when none is, every desktop app that is no frame. */
export function selectNuboMainFrameItems(items: readonly NuboRuntimeItem[], recentUsage: RecentUsage = {}): NuboRuntimeItem[] {
  const offered = filterNuboItemsForPlacement(items, { placement: 'MainFrame' }, recentUsage);
  return offered.length ? offered : items.filter((item) => isDesktop(item) && !isFrame(item));
}
