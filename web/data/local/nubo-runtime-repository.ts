// The catalogue of mini-apps the desktop may open: the backend's list, limited to desktop apps.
import { nuboOperations } from '../../transport/operations';
import { callOperation } from '../backend-api/envelope';
import { isObj, text, trimmed, type Obj } from '@/utilities/values';

export interface NuboRuntimeItem {
  id: string;
  name: string;
  title: string;
  displayName: string;
  url: string;
  displayType?: string;
  displayLocation?: string;
  supportDevice?: string;
  serviceNumberIds: string[];
  roomTypes: string[];
  popupSize?: unknown;
  preventDefaultClose: boolean;
  pictureUrl?: string;
  pictureId?: string;
  notReadNumber?: unknown;
  unreadNumber?: unknown;
  showDot?: unknown;
  showBadge?: unknown;
  source?: unknown;
}

const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : []);

/** One catalogue entry from a backend item that is a desktop app; none otherwise. */
export function toRuntimeItem(item: Obj): NuboRuntimeItem | null {
  const id = text(item.id);
  if (!id || item.supportDevice !== 'Desktop') return null;
  const name = trimmed(item.name) ?? id;
  const title = trimmed(item.displayName) ?? trimmed(item.name) ?? id;
  const runtime: NuboRuntimeItem = {
    id,
    name,
    title,
    displayName: title,
    url: text(item.endPointUrl) ?? '',
    supportDevice: 'Desktop',
    serviceNumberIds: texts(item.serviceNumberIds),
    roomTypes: texts(item.roomType ?? item.roomTypes),
    preventDefaultClose: item.preventDefaultClose === true,
    source: item,
  };
  if (text(item.displayType)) runtime.displayType = item.displayType as string;
  if (text(item.displayLocation)) runtime.displayLocation = item.displayLocation as string;
  for (const key of ['popupSize', 'notReadNumber', 'unreadNumber', 'showDot', 'showBadge'] as const) {
    if (item[key] !== undefined && item[key] !== null) runtime[key] = item[key];
  }
  if (text(item.pictureUrl)) runtime.pictureUrl = item.pictureUrl as string;
  if (text(item.pictureId)) runtime.pictureId = item.pictureId as string;
  return runtime;
}

export interface NuboCatalog {
  listRuntimeItems(): Promise<NuboRuntimeItem[]>;
}

export class NuboRuntimeRepository implements NuboCatalog {
  async listRuntimeItems(): Promise<NuboRuntimeItem[]> {
    try {
      const envelope = await callOperation(nuboOperations.nuboListOne, { supportDevice: 'Desktop' });
      // `data` is the list of apps; a backend answering one item alone is read as a list of one.
      const source = (Array.isArray(envelope.data) ? envelope.data : [envelope.data]).filter(isObj);
      const items = source.map(toRuntimeItem).filter((i): i is NuboRuntimeItem => i !== null);
      console.info('[NUBO]', 'NuboListOne response', {
        success: envelope.success,
        msg: envelope.msg,
        sourceCount: source.length,
        resultCount: items.length,
        source,
        items,
      });
      return items;
    } catch (error) {
      console.error('[NUBO]', 'NuboListOne error', error);
      throw error;
    }
  }
}

/** The catalogue outside data mode real: no mini-apps. */
export const emptyNuboCatalog: NuboCatalog = { listRuntimeItems: async () => [] };
