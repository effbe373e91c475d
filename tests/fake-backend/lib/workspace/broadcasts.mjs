// Broadcasts of a service number: the service refuses a broadcast without a name, labels or content, with
// more than five messages, or scheduled in the past. A broadcast sent at once is delivered on creation to the
// customers its labels reach (any or all of them); a scheduled one waits. Figures are kept with it.
import { failed, indexPage, live, newId, nextMark, ok } from './store.mjs';
import { refuse, withViewer } from './viewer.mjs';

const FIELDS = ['name', 'remark', 'broadcastTime', 'channel', 'labelIds', 'matchLogic', 'content'];
const MAX_MESSAGES = 5;

/** The customers the labels reach: those of any label, or with "AND" those that carry every label. */
function audienceOf(tenant, labelIds, matchLogic) {
  const holders = labelIds.map((id) => new Set(Object.values(tenant.labelObjects).filter((b) => b.labelId === id && live(b)).map((b) => b.objectId)));
  if (!holders.length) return new Set();
  if (String(matchLogic).toUpperCase() === 'AND') return new Set([...holders[0]].filter((c) => holders.every((h) => h.has(c))));
  return new Set(holders.flatMap((h) => [...h]));
}

function checked(request, existing) {
  const merged = { ...existing, ...Object.fromEntries(FIELDS.filter((k) => request[k] !== undefined).map((k) => [k, request[k]])) };
  if (typeof merged.name !== 'string' || !merged.name.trim()) refuse('群發名稱不可為空', 'NAME_REQUIRED');
  if (!Array.isArray(merged.labelIds) || merged.labelIds.length === 0) refuse('請至少選擇一個標籤', 'LABEL_REQUIRED');
  if (!Array.isArray(merged.content) || merged.content.length === 0) refuse('群發內容不可為空', 'CONTENT_REQUIRED');
  if (merged.content.length > MAX_MESSAGES) refuse(`群發內容最多 ${MAX_MESSAGES} 則`, 'CONTENT_TOO_LONG');
  const at = Number(merged.broadcastTime);
  if (request.broadcastTime !== undefined && request.broadcastTime !== null && at > 0 && at <= Date.now()) refuse('定時發送時間不能早於當前時間', 'TIME_PAST');
  return merged;
}

/** Sends the broadcast now unless it is scheduled: every reached customer counts as delivered. */
function deliver(tenant, broadcast) {
  const reached = audienceOf(tenant, broadcast.labelIds, broadcast.matchLogic).size;
  const scheduled = Number(broadcast.broadcastTime) > Date.now();
  Object.assign(broadcast, { totalCount: reached, status: scheduled ? 'Will' : 'Done', successCount: scheduled ? null : reached, failCount: scheduled ? null : 0 });
}

const liveBroadcast = (viewer, id) => {
  const broadcast = viewer.tenant.broadcasts[id];
  if (!broadcast || !live(broadcast)) refuse('群發不存在', 'NOT_FOUND');
  return broadcast;
};

export const broadcastHandlers = {
  BroadcastList: withViewer((viewer, request) => {
    const list = Object.values(viewer.tenant.broadcasts).filter((b) => live(b) && (!request.serviceNumberId || b.serviceNumberId === request.serviceNumberId)).sort((a, b) => b.createTime - a.createTime);
    return ok(indexPage(viewer.ws, list, { pageIndex: request.pageIndex, pageSize: request.pageSize, defaultPageSize: 20 }));
  }),
  BroadcastItem: withViewer((viewer, request) => ok(liveBroadcast(viewer, request.id))),
  CreateBroadcast: withViewer((viewer, request) => {
    const fields = checked(request, { matchLogic: 'OR', remark: '', channel: null, broadcastTime: null });
    const at = nextMark(viewer.ws);
    const broadcast = { ...fields, id: newId(viewer.ws, 'broadcast'), serviceNumberId: request.serviceNumberId ?? viewer.tenant.bossServiceNumberId, createTime: at, updateTime: at };
    deliver(viewer.tenant, broadcast);
    viewer.tenant.broadcasts[broadcast.id] = broadcast;
    return ok(broadcast);
  }),
  UpdateBroadcast: withViewer((viewer, request) => {
    const broadcast = liveBroadcast(viewer, request.id);
    Object.assign(broadcast, checked(request, broadcast), { updateTime: nextMark(viewer.ws) });
    deliver(viewer.tenant, broadcast);
    return ok(true);
  }),
  DeleteBroadcast: withViewer((viewer, request) => {
    const broadcast = viewer.tenant.broadcasts[request.id];
    if (!broadcast || !live(broadcast)) return failed('群發不存在', 'NOT_FOUND', false);
    Object.assign(broadcast, { status: 'Delete', updateTime: nextMark(viewer.ws) });
    return ok(true);
  }),
};
