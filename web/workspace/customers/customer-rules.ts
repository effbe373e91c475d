// The rules of the customers page: its four categories, the index merged from them, who is a favourite of
// the agent, the names and avatars shown, and the two values it keeps in local storage.
import type { CrmClient, CrmCustomer } from '@/data/records';
import { isAvatarAddress } from '@/ui/avatar-url';

export const CATEGORY_KEYS = ['favorite', 'vip', 'recent', 'active'] as const;
export type ClientCategoryKey = (typeof CATEGORY_KEYS)[number];

export interface ClientCategory {
  items: CrmClient[];
  totalCount: number;
}

export type ClientCategories = Record<ClientCategoryKey, ClientCategory>;

const EMPTY_CATEGORY: ClientCategory = { items: [], totalCount: 0 };

export const emptyCategories = (): ClientCategories => ({ favorite: EMPTY_CATEGORY, vip: EMPTY_CATEGORY, recent: EMPTY_CATEGORY, active: EMPTY_CATEGORY });

export const ACTIVE_CATEGORY_KEY = 'crm:client-view:active-category';
export const LAST_REFRESH_KEY = 'crm:client-view:last-refresh-at';
/** A background refresh runs when the last successful one is older than this. */
export const REFRESH_INTERVAL_MS = 30_000;

const blank = (value: string | null | undefined): boolean => !value || !value.trim();

/** The trimmed alias, else the trimmed name, else the name as it is. */
export function customerDisplayName(name: string | null | undefined, alias?: string | null): string {
  return alias?.trim() || name?.trim() || name || '';
}

export type AvatarSource = { kind: 'url'; url: string } | { kind: 'id'; id: string } | { kind: 'none' };

/** An address is shown as an image, any other text is a stored avatar id; blank shows the fallback text. */
export function avatarSource(avatar: string | null | undefined): AvatarSource {
  const value = avatar?.trim() ?? '';
  if (!value) return { kind: 'none' };
  return isAvatarAddress(value) ? { kind: 'url', url: value } : { kind: 'id', id: value };
}

export function isCategoryKey(value: unknown): value is ClientCategoryKey {
  return typeof value === 'string' && (CATEGORY_KEYS as readonly string[]).includes(value);
}

type KeyStore = Pick<Storage, 'getItem' | 'setItem'>;

function read(storage: KeyStore | undefined, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(storage: KeyStore | undefined, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch (error) {
    console.warn('[CRM]', 'local storage write failed', { key, error });
  }
}

const defaultStorage = (): KeyStore | undefined => (typeof localStorage === 'undefined' ? undefined : localStorage);

/** Any value that is not one of the four categories reads as the favourites. */
export function readActiveCategory(storage = defaultStorage()): ClientCategoryKey {
  const stored = read(storage, ACTIVE_CATEGORY_KEY);
  return isCategoryKey(stored) ? stored : 'favorite';
}

export function writeActiveCategory(category: ClientCategoryKey, storage = defaultStorage()): void {
  write(storage, ACTIVE_CATEGORY_KEY, category);
}

/** Epoch milliseconds of the last successful background refresh; missing or not a number reads as 0. */
export function readLastRefreshAt(storage = defaultStorage()): number {
  const stored = read(storage, LAST_REFRESH_KEY);
  const value = stored === null || !stored.trim() ? NaN : Number(stored);
  return Number.isFinite(value) ? value : 0;
}

export function writeLastRefreshAt(time: number, storage = defaultStorage()): void {
  write(storage, LAST_REFRESH_KEY, String(time));
}

export const refreshDue = (lastRefreshAt: number, now: number): boolean => now - lastRefreshAt >= REFRESH_INTERVAL_MS;

const later = (a: Date | undefined, b: Date | undefined): Date | undefined => (!a ? b : !b ? a : b.getTime() >= a.getTime() ? b : a);
const earlier = (a: Date, b: Date): Date => (b.getTime() < a.getTime() ? b : a);

/**
 * The four lists merged by id, favourites first. A customer seen again takes the later list's fields, but keeps
 * the favourites when the later list has none, is VIP or marked when either list says so, takes the later
 * interaction dates and the earlier joining date.
 */
export function mergedIndex(categories: ClientCategories): Map<string, CrmClient> {
  const index = new Map<string, CrmClient>();
  for (const key of CATEGORY_KEYS) {
    for (const client of categories[key].items) {
      const seen = index.get(client.id);
      if (!seen) {
        index.set(client.id, client);
        continue;
      }
      index.set(client.id, {
        ...client,
        favorites: client.favorites.length ? client.favorites : seen.favorites,
        isVIP: seen.isVIP || client.isVIP,
        manuallyMarked: seen.manuallyMarked || client.manuallyMarked,
        lastIncomingAt: later(seen.lastIncomingAt, client.lastIncomingAt),
        lastInteraction: later(seen.lastInteraction, client.lastInteraction) ?? client.lastInteraction,
        joinedAt: earlier(seen.joinedAt, client.joinedAt),
      });
    }
  }
  return index;
}

/** A favourite of this agent in this service number; an entry of another service number does not count. */
export function isFavoriteOf(client: Pick<CrmClient, 'favorites'> | undefined, userId: string, serviceNumberId: string): boolean {
  return !!client?.favorites.some((f) => f.userId === userId && f.serviceNumberId === serviceNumberId);
}

/** A category's share of the total, as a rounded percentage; 0 when there is no total. */
export function percentOf(count: number, total: number): number {
  return total > 0 ? Math.round((count / total) * 100) : 0;
}

/** A list's customer with what the customer record knows better; the same object when nothing changes. */
export function patchedClient(client: CrmClient, record: CrmCustomer): CrmClient {
  const patch: Partial<CrmClient> = {};
  if (!blank(record.name) && record.name !== client.name) patch.name = record.name;
  const alias = !blank(client.alias) ? client.alias : record.remarkName;
  if (alias !== client.alias && !blank(alias)) patch.alias = alias;
  if (!blank(record.avatar) && record.avatar !== client.avatar) patch.avatar = record.avatar;
  const roomId = !blank(client.chatRoomId) ? client.chatRoomId : record.roomId;
  if (roomId !== client.chatRoomId && !blank(roomId)) patch.chatRoomId = roomId;
  if (!blank(record.entrySourceId) && record.entrySourceId !== client.serviceNumberId) patch.serviceNumberId = record.entrySourceId;
  if (!blank(record.notes) && record.notes !== client.lastMessage) patch.lastMessage = record.notes;
  return Object.keys(patch).length ? { ...client, ...patch } : client;
}

/** Every list that holds the customer patched from its record; lists and categories that did not change keep their identity. */
export function patchCategories(categories: ClientCategories, record: CrmCustomer): ClientCategories {
  let changed = false;
  const next = { ...categories };
  for (const key of CATEGORY_KEYS) {
    const list = categories[key];
    let listChanged = false;
    const items = list.items.map((client) => {
      if (client.id !== record.id) return client;
      const patched = patchedClient(client, record);
      if (patched !== client) listChanged = true;
      return patched;
    });
    if (listChanged) {
      next[key] = { ...list, items };
      changed = true;
    }
  }
  return changed ? next : categories;
}
