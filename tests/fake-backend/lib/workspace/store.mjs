// The workspace the backend serves: one store per tenant (rooms, messages, people, customers, tasks, memos) plus
// the accounts. Everything is plain data (objects, arrays, numbers, texts) so the state file keeps it as it is.

/**
 * The server's change mark. Every write takes a new one, strictly above the last, so a client's cursor
 * (`updateTime > refreshTime`) never splits two writes that happened in the same millisecond.
 */
export function nextMark(ws) {
  ws.mark = Math.max(Date.now(), ws.mark + 1);
  return ws.mark;
}

export function newId(ws, prefix) {
  ws.serial += 1;
  return `${prefix}-${ws.serial.toString(36)}-${Math.floor(Math.random() * 0xffff).toString(16).padStart(4, '0')}`;
}

export function emptyTenant(fields) {
  return {
    ...fields,
    serviceNumbers: {},
    employees: {},
    rooms: {},
    messages: {},
    members: {},
    serviceMembers: {},
    assistants: {},
    identities: {},
    contacts: {},
    labels: {},
    labelObjects: {},
    favorites: {},
    vips: {},
    lineGroupContacts: {},
    tasks: {},
    todos: {},
    transfers: {},
    processCards: {},
    aiSuggestions: {},
    nuboApps: {},
    consults: {},
    broadcasts: {},
    inboundReasons: {},
    robots: {},
    admin: {},
  };
}

export function tenantOf(ws, tenantId) {
  return ws.tenants[tenantId] ?? null;
}

export function accountOf(ws, accountId) {
  return ws.accounts[accountId] ?? null;
}

/** The employee an account is in a tenant. */
export function employeeOf(tenant, accountId) {
  return Object.values(tenant?.employees ?? {}).find((e) => e.accountId === accountId && e.status !== 'Delete') ?? null;
}

export const live = (item) => item && item.status !== 'Delete';

/** A room's last message as the room lists carry it. */
export const lastMessageOf = (m) => ({ type: m.type, content: m.content, sourceType: m.sourceType, sendTime: m.sendTime, senderId: m.senderId, senderName: m.senderName });

/**
 * One page of a change list: items changed after `refreshTime`, oldest change first. A first fetch (cursor 0)
 * leaves tombstones out; later fetches carry them so the client can drop what was deleted. The answered
 * `refreshTime` is the last item's change when more follow, else the server's mark (nothing older is missing).
 */
export function cursorPage(ws, items, { refreshTime, pageSize, defaultPageSize = 100 }) {
  const since = Number(refreshTime) > 0 ? Number(refreshTime) : 0;
  const size = clampPageSize(pageSize, defaultPageSize);
  const changed = items.filter((item) => item.updateTime > since && (since > 0 || live(item))).sort((a, b) => a.updateTime - b.updateTime);
  const page = changed.slice(0, size);
  const hasNextPage = changed.length > page.length;
  return {
    items: page,
    count: page.length,
    totalCount: changed.length,
    hasNextPage,
    refreshTime: hasNextPage ? page.at(-1).updateTime : Math.max(ws.mark, since),
  };
}

/** One page by index (from 0) of an already ordered list. */
export function indexPage(ws, items, { pageIndex, pageSize, defaultPageSize = 100 }) {
  const size = clampPageSize(pageSize, defaultPageSize);
  const index = Math.max(0, Math.trunc(Number(pageIndex) || 0));
  const page = items.slice(index * size, index * size + size);
  return {
    items: page,
    count: page.length,
    totalCount: items.length,
    pageIndex: index,
    hasNextPage: (index + 1) * size < items.length,
    refreshTime: ws.mark,
  };
}

const MAX_PAGE_SIZE = 1000;

function clampPageSize(pageSize, fallback) {
  const n = Math.trunc(Number(pageSize));
  return Number.isFinite(n) && n > 0 ? Math.min(n, MAX_PAGE_SIZE) : fallback;
}

export { failed, ok } from '../envelope.mjs';
