// The per-account offline queue: pushed envelopes no socket of the account acknowledged in time wait here until
// the client lists them (OfflineMessageList) and drops them up to a refresh mark (OfflineMessageClean).
import { randomUUID } from 'node:crypto';
import { accountOfToken, keyBelongsTo } from './accounts.mjs';
import { failed, ok, onlineIdOf } from './demo.mjs';
import { markChanged } from './persist.mjs';

const PAGE_SIZE = 100;

function queueOf(state, accountId) {
  if (!state.offline.has(accountId)) state.offline.set(accountId, []);
  return state.offline.get(accountId);
}

/** Queues one envelope (`data` is what was pushed). Create times strictly increase so a mark never splits a tie. */
export function enqueueOffline(state, accountId, data) {
  const queue = queueOf(state, accountId);
  const createTime = Math.max(Date.now(), (queue.at(-1)?.createTime ?? 0) + 1);
  const sequence = typeof data?.sequence === 'number' ? data.sequence : null;
  const item = { id: randomUUID(), key: onlineIdOf(accountId), createTime, sequence, data: typeof data === 'string' ? data : JSON.stringify(data) };
  queue.push(item);
  markChanged(state); // a push nobody acknowledged may come long after the request that caused it
  return item;
}

export function offlineItems(state, accountId) {
  return [...queueOf(state, accountId)];
}

/** The queue the request's key names, when it belongs to the account holding the request's token. */
function ownQueue(state, token, request) {
  const accountId = accountOfToken(state, token);
  return keyBelongsTo(accountId, request?.key) ? accountId : null;
}

export const offlineHandlers = {
  OfflineMessageList: (v, { state, token }) => {
    const accountId = ownQueue(state, token, v.request);
    if (!accountId) return failed('key 不屬於目前帳號', 'KEY_MISMATCH');
    const mark = Number(v.request?.refreshTime) || 0;
    const pending = queueOf(state, accountId).filter((item) => item.createTime > mark);
    const items = pending.slice(0, PAGE_SIZE);
    const lastSequence = Math.max(0, ...items.map((item) => item.sequence ?? 0));
    return ok({ count: items.length, hasNextPage: pending.length > items.length, lastSequence, items,
      refreshTime: items.at(-1)?.createTime ?? mark });
  },
  OfflineMessageClean: (v, { state, token }) => {
    const accountId = ownQueue(state, token, v.request);
    if (!accountId) return failed('key 不屬於目前帳號', 'KEY_MISMATCH');
    const mark = Number(v.request?.refreshTime) || 0;
    state.offline.set(accountId, queueOf(state, accountId).filter((item) => item.createTime > mark));
    return ok(true);
  },
};
