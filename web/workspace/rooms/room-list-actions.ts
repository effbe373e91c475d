// The room-list half of the chat store: local-first loads, server refreshes per scope with their
// cursors, the four load-more actions, scope re-initialisation, single-room refreshes and snapshots.
// Every write is a functional update bound to the epoch its work began under.
import type { ChatRoom } from '@/data/records';
import type { WeightedSyncResult } from '@/data/backend-api';
import { chatData } from '../chat/chat-data';
import { errorText, initialRoomListState, type ChatStateData, type ProcessingSnapshot, type StoreApi } from '../chat/chat-state';
import { isGroupRoom, isServiceRoom } from '@/data/records/room-model';
import { isPlaceholderPreview } from '../chat/message-preview';
import { findHeldRoom } from '../chat/session-rules';
import { advanceEpoch, currentEpoch, currentScopeSession } from '../chat/session-view';
import {
  applyLocalOverlay, dropDeletedRooms, guardRobotPage, mergeIntoHeldList, mergeRoom, mergeRoomLists, roomTime, roomsForLog,
  sortRooms, upsertRoomsIntoLists,
} from './room-merge';
import { changedSince, forgetLiveChanges, keepLiveFields, liveMark } from './live-room-changes';
import {
  effectiveScopeMember, listScopeKey, processingScopeKey, processingTraceId, readScopeCursor, readScopeHasMore, scopeSignatureOf,
  type ProcessingScope,
} from './scope-keys';

const TAG = '[ChatStore]';
export const ROOM_PAGE_SIZE = 15;
export const PREFETCH_ROOMS = 10;
export const PREFETCH_MEMO_MS = 300000;

export interface RoomListActions {
  loadRooms(options?: { silent?: boolean; source?: string }): Promise<void>;
  loadMyChatRooms(): Promise<void>;
  loadRobotRooms(): Promise<void>;
  loadMoreProcessingRooms(): Promise<void>;
  loadMoreRobotRooms(): Promise<void>;
  loadMoreDoneRooms(): Promise<void>;
  loadMoreLineGroupRooms(): Promise<void>;
  reloadLineGroupRoomsFromDb(): Promise<void>;
  refreshFromServer(options?: { resetPagination?: boolean; source?: string }): Promise<void>;
  refreshProcessingFromServer(options?: { scope?: ProcessingScope; source?: string; traceId?: string; scopeSignature?: string | null; memberId?: string }): Promise<void>;
  reinitializeForScopeChange(options?: { source?: string; scopeSignature?: string | null; preserveOpenWindows?: boolean }): Promise<void>;
  setTenantSwitchReinitializeSuppressed(value: boolean): void;
  refreshRoom(roomId: string): Promise<void>;
  updateRoom(roomId: string, patch: Partial<ChatRoom>): void;
  upsertRoomSnapshot(room: ChatRoom | ChatRoom[]): void;
  markRoomDissolved(roomId: string): Promise<void>;
  toggleFavorite(roomId: string, value?: boolean): Promise<void>;
  toggleVip(roomId: string, value?: boolean): Promise<void>;
  togglePinned(roomId: string, value?: boolean): void;
}

// In-flight work and guards beside the store; all of it goes at logout and at a re-initialisation.
const flights = {
  loadRooms: null as Promise<void> | null,
  refresh: null as Promise<void> | null,
  processing: null as { key: string; promise: Promise<void> } | null,
  rooms: new Map<string, Promise<void>>(),
  busy: new Set<string>(),
  processingRequest: 0,
  /** The processing scope last asked for: a full refresh reads that one, even before its answer lands. */
  processingScope: null as ProcessingScope | null,
  reinitRequest: 0,
  prefetchMemo: new Map<string, { sequence: number; expiresAt: number }>(),
};

export function resetRoomListFlights(options: { keepMemo?: boolean } = {}): void {
  flights.loadRooms = null;
  flights.refresh = null;
  flights.processing = null;
  flights.rooms.clear();
  flights.busy.clear();
  flights.processingRequest = 0;
  flights.processingScope = null;
  if (!options.keepMemo) {
    flights.reinitRequest = 0;
    flights.prefetchMemo.clear();
    forgetLiveChanges();
  }
}

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** Rooms through the CRM projection when the facade offers it; a failure keeps them as they are. */
async function hydrate(rooms: ChatRoom[]): Promise<ChatRoom[]> {
  const { chat } = chatData();
  if (!chat.hydrateRoomsWithCrmProjection || rooms.length === 0) return rooms;
  try {
    return await chat.hydrateRoomsWithCrmProjection(rooms);
  } catch (error) {
    console.warn(TAG, 'error hydrate rooms with crm projection', error);
    return rooms;
  }
}

const EMPTY_PROCESSING: WeightedSyncResult = { rooms: [], totalCount: 0, weight: 0, hasNextPage: false };

export function createRoomListActions<S extends ChatStateData & RoomListActions>(
  api: StoreApi<S>,
  hooks: { ensureRealtime(): void },
): RoomListActions {
  /** Lands what a read begun at `mark` answered: rooms changed live since then keep their live preview and counts. */
  function landRead(epoch: number, mark: number, update: (s: S) => Partial<S>): boolean {
    return api.write(epoch, (s) => {
      const out = update(s) as Partial<ChatStateData>;
      const changed = changedSince(mark);
      if (!changed.size) return out as Partial<S>;
      const held = (roomId: string) => findHeldRoom(s, roomId);
      for (const key of ['rooms', 'robotRooms', 'lineGroupRooms'] as const) {
        const list = out[key];
        if (list) out[key] = keepLiveFields(list, held, changed);
      }
      return out as Partial<S>;
    });
  }

  function processingPage(scope: ProcessingScope, weight: number, trace: { source: string; traceId?: string; scopeSignature?: string | null; memberId?: string | null }) {
    const session = currentScopeSession();
    const memberId = trace.memberId ?? effectiveScopeMember(scope, session);
    if (scope === 'mine' && !memberId) return Promise.resolve(EMPTY_PROCESSING);
    return chatData().pages.processingPage({
      weight, scope, ...(memberId ? { memberId } : {}), pageSize: ROOM_PAGE_SIZE,
      traceId: trace.traceId ?? processingTraceId(), source: trace.source,
      scopeSignature: trace.scopeSignature === undefined ? scopeSignatureOf(session) ?? undefined : trace.scopeSignature ?? undefined,
    });
  }

  function logGuard(dropped: ReturnType<typeof guardRobotPage>['dropped']) {
    if (dropped.length) console.warn(TAG, 'error stale robot room overwrite', { roomIds: dropped.map((d) => d.roomId), rooms: dropped });
  }

  async function prefetch(rooms: ChatRoom[]): Promise<void> {
    const { chat } = chatData();
    if (!chat.getLatestMessageSequenceByRoomIds || !chat.prefetchRoomMessagesBatch) return;
    const candidates = rooms.slice(0, PREFETCH_ROOMS).filter((room) => finite(room.lastSequence));
    if (!candidates.length) return;
    const local = await chat.getLatestMessageSequenceByRoomIds(candidates.map((r) => r.id));
    const now = Date.now();
    const due: Array<{ id: string; sequence: number }> = [];
    for (const room of candidates) {
      const latest = Math.max(0, room.lastSequence!);
      const held = Math.max(0, finite(local?.[room.id]) ? local[room.id]! : 0);
      const memo = flights.prefetchMemo.get(room.id);
      if (held >= latest) {
        flights.prefetchMemo.set(room.id, { sequence: latest, expiresAt: now + PREFETCH_MEMO_MS });
      } else if (!(memo && memo.sequence >= latest && memo.expiresAt > now)) {
        due.push({ id: room.id, sequence: latest });
      }
    }
    if (!due.length) return;
    await chat.prefetchRoomMessagesBatch(due.map((d) => d.id));
    const done = Date.now() + PREFETCH_MEMO_MS;
    for (const d of due) flights.prefetchMemo.set(d.id, { sequence: d.sequence, expiresAt: done });
  }

  /** Robot and done lists with their scope cursors, stored flat and by key. */
  function pagingWrite(robot: { rooms: ChatRoom[]; refreshTime?: number; hasNextPage?: boolean } | null, done: { refreshTime?: number; hasNextPage?: boolean } | null) {
    const session = currentScopeSession();
    const robotKey = listScopeKey('robot', session);
    const doneKey = listScopeKey('done', session);
    return (s: S): Partial<S> => {
      const out: Partial<ChatStateData> = {};
      if (robot) {
        const cursor = finite(robot.refreshTime) ? robot.refreshTime : 0;
        const more = !!robot.hasNextPage;
        Object.assign(out, {
          robotRooms: sortRooms(dropDeletedRooms(robot.rooms)), robotScopeKey: robotKey, robotRefreshTimeCursor: cursor, robotHasMore: more,
          robotRefreshTimeCursorByScope: { ...s.robotRefreshTimeCursorByScope, [robotKey]: cursor }, robotHasMoreByScope: { ...s.robotHasMoreByScope, [robotKey]: more },
        });
      }
      if (done) {
        const cursor = finite(done.refreshTime) ? done.refreshTime : 0;
        const more = !!done.hasNextPage;
        Object.assign(out, {
          doneScopeKey: doneKey, doneRefreshTimeCursor: cursor, doneHasMore: more,
          doneRefreshTimeCursorByScope: { ...s.doneRefreshTimeCursorByScope, [doneKey]: cursor }, doneHasMoreByScope: { ...s.doneHasMoreByScope, [doneKey]: more },
        });
      }
      return out as Partial<S>;
    };
  }

  function processingWrite(scope: ProcessingScope, page: WeightedSyncResult, roomIds: string[], weightFallback = 0) {
    const key = processingScopeKey(scope, currentScopeSession());
    const snapshot: ProcessingSnapshot = { scope, roomIds };
    const weight = finite(page.weight) ? page.weight : weightFallback;
    const more = !!page.hasNextPage;
    return (s: S): Partial<ChatStateData> => ({
      processingTotalCount: finite(page.totalCount) ? Math.max(0, page.totalCount) : s.processingTotalCount,
      processingScopeKey: key,
      processingScopeSnapshot: snapshot,
      processingScopeSnapshots: { ...s.processingScopeSnapshots, [key]: snapshot },
      processingWeightCursor: weight,
      processingWeightCursorByScope: { ...s.processingWeightCursorByScope, [key]: weight },
      processingHasMore: more,
      processingHasMoreByScope: { ...s.processingHasMoreByScope, [key]: more },
    });
  }

  function backgroundGroupSync(forceFullSync: boolean, failure: string) {
    void chatData().pages.syncLineGroupRooms({ forceFullSync }).catch((error: unknown) => console.warn(failure, error));
  }

  async function loadRoomsOnce(options: { silent?: boolean; source?: string }): Promise<void> {
    const epoch = currentEpoch();
    const { chat } = chatData();
    const heldBefore = api.get().rooms.length > 0;
    const previousGroups = api.get().lineGroupRooms.length;
    if (!heldBefore) api.write(epoch, { status: 'loading' } as Partial<S>);
    hooks.ensureRealtime();
    const mark = liveMark();
    try {
      const groupPage = chat.listLineGroupChatRoomsWithPagination
        ? chat.listLineGroupChatRoomsWithPagination({ limit: ROOM_PAGE_SIZE })
        : chat.listLineGroupChatRooms().then((rooms) => ({ rooms, hasMore: false }));
      const [mine, robot, groups, count, basic] = await Promise.all([
        chat.listMyChatRooms(), chat.listRobotChatRooms(), groupPage, chat.countLineGroupChatRooms?.() ?? Promise.resolve(undefined), chat.listBasicChatRooms(),
      ]);
      const groupKey = listScopeKey('lineGroup', currentScopeSession());
      const groupRooms = groups.rooms;
      const total = Math.max(finite(count) ? count : groupRooms.length, groupRooms.length);
      // A silent reload of a held list asks the server nothing afterwards: the robot rooms the last
      // server page named stay until the next server page, even when the local copy lacks them.
      const refreshFollows = !(options.silent && heldBefore);
      const landed = landRead(epoch, mark, (s) => ({
        rooms: dropDeletedRooms(applyLocalOverlay(mergeRoomLists(s.rooms, mine, robot, basic), mine)),
        robotRooms: sortRooms(dropDeletedRooms(refreshFollows ? robot : mergeRoomLists(s.robotRooms, robot))),
        lineGroupRooms: sortRooms(dropDeletedRooms(groupRooms)),
        lineGroupScopeKey: groupKey,
        lineGroupTotalCount: total,
        lineGroupTotalCountByScope: { ...s.lineGroupTotalCountByScope, [groupKey]: total },
        lineGroupHasMore: groups.hasMore,
        lineGroupHasMoreByScope: { ...s.lineGroupHasMoreByScope, [groupKey]: groups.hasMore },
        status: 'success',
      }) as Partial<S>);
      if (!landed) return;
      console.info('[LineGroupRooms][loadRooms-local]', {
        source: options.source, repositoryCount: groupRooms.length, previousCount: previousGroups, projectedCount: api.get().lineGroupRooms.length,
        totalCount: total, hasMore: groups.hasMore, repositoryRoomIds: roomsForLog(groupRooms), projectedRoomIds: roomsForLog(api.get().lineGroupRooms),
      });
      void prefetch(api.get().rooms).catch((error: unknown) => console.warn(TAG, 'error prefetch room messages', error));
      if (refreshFollows) {
        await actions.refreshFromServer({ source: options.source ?? 'chat-store-load-rooms' }).catch((error: unknown) => console.warn(TAG, 'error refresh from server', error));
      }
    } catch (error) {
      console.warn(TAG, 'error load rooms', error);
      if (!heldBefore) api.write(epoch, { status: 'error', errorMessage: errorText(error, '加载聊天室失败') } as Partial<S>);
    }
  }

  async function refreshOnce(options: { resetPagination?: boolean; source?: string }): Promise<void> {
    const epoch = currentEpoch();
    if (api.get().status !== 'loading') api.write(epoch, { status: 'loading' } as Partial<S>);
    const session = currentScopeSession();
    const state = api.get();
    const scope: ProcessingScope = flights.processingScope ?? state.processingScopeSnapshot?.scope ?? 'all';
    const request = flights.processingRequest;
    const robotKey = listScopeKey('robot', session);
    const doneKey = listScopeKey('done', session);
    const robotCursor = options.resetPagination ? 0 : readScopeCursor(state.robotRefreshTimeCursorByScope, robotKey, state.robotScopeKey, state.robotRefreshTimeCursor);
    const doneCursor = options.resetPagination ? 0 : readScopeCursor(state.doneRefreshTimeCursorByScope, doneKey, state.doneScopeKey, state.doneRefreshTimeCursor);
    const mark = liveMark();
    try {
      const { pages, chat } = chatData();
      const [processing, done, robot, basic, mine] = await Promise.all([
        processingPage(scope, 0, { source: options.source ?? 'chat-store-refresh-from-server' }),
        pages.donePage({ pageSize: ROOM_PAGE_SIZE, refreshTime: doneCursor }),
        pages.robotPage({ pageSize: ROOM_PAGE_SIZE, refreshTime: robotCursor }),
        pages.basicRooms(),
        chat.listMyChatRooms(),
      ]);
      const processingRooms = applyLocalOverlay(await hydrate(processing.rooms), mine);
      const doneRooms = applyLocalOverlay(await hydrate(done.rooms), mine);
      const landed = landRead(epoch, mark, (s) => {
        const guarded = guardRobotPage(robot.rooms, s.rooms);
        logGuard(guarded.dropped);
        const incoming = mergeRoomLists(doneRooms, processingRooms, guarded.rooms, basic);
        // A processing read asked while this page was on its way names the scope on screen now; this
        // page would put back the scope of before (after a team switch, "all" over the agent's own).
        const processingCurrent = request === flights.processingRequest;
        return {
          rooms: dropDeletedRooms(applyLocalOverlay(mergeIntoHeldList(options.resetPagination ? [] : s.rooms, incoming, s.openWindows), mine)),
          ...(processingCurrent ? processingWrite(scope, processing, processingRooms.map((r) => r.id))(s) : {}),
          ...pagingWrite({ ...robot, rooms: guarded.rooms }, done)(s),
          status: 'success',
        } as Partial<S>;
      });
      if (!landed) return;
      void prefetch(api.get().rooms).catch((error: unknown) => console.warn(TAG, 'error prefetch room messages after refresh', error));
      backgroundGroupSync(!!options.resetPagination, '[LineGroupSync] background sync failed');
    } catch (error) {
      console.warn(TAG, 'error refresh from server', error);
      api.write(epoch, { status: 'error', errorMessage: errorText(error, '從伺服器刷新聊天室失敗') } as Partial<S>);
    }
  }

  async function processingOnce(scope: ProcessingScope, memberId: string | null, request: number, epoch: number, trace: { source: string; traceId?: string; scopeSignature?: string | null }): Promise<void> {
    const mark = liveMark();
    try {
      const { pages, chat } = chatData();
      const [page, basic, mine] = await Promise.all([processingPage(scope, 0, { ...trace, memberId }), pages.basicRooms(), chat.listMyChatRooms()]);
      const rooms = applyLocalOverlay(await hydrate(page.rooms), mine);
      if (request !== flights.processingRequest) return;
      landRead(epoch, mark, (s) => ({
        rooms: dropDeletedRooms(applyLocalOverlay(mergeIntoHeldList(s.rooms, mergeRoomLists(rooms, basic), s.openWindows), mine)),
        ...processingWrite(scope, page, rooms.map((r) => r.id))(s),
        status: 'success',
        errorMessage: null,
      }) as Partial<S>);
    } catch (error) {
      if (request === flights.processingRequest) {
        api.write(epoch, { status: 'error', errorMessage: errorText(error, '從伺服器刷新服務中列表失敗') } as Partial<S>);
      }
      throw error;
    }
  }

  /** Runs one load-more at a time per list; failures change nothing. */
  async function exclusive(name: string, work: () => Promise<void>): Promise<void> {
    if (flights.busy.has(name)) return;
    flights.busy.add(name);
    try {
      await work();
    } catch (error) {
      console.warn(TAG, `error ${name}`, error);
    } finally {
      flights.busy.delete(name);
    }
  }

  const markHydration = (roomId: string, hydrationStatus: string) => (s: S): Partial<S> => {
    const mark = (list: ChatRoom[]) => (list.some((r) => r.id === roomId) ? list.map((r) => (r.id === roomId ? { ...r, hydrationStatus } : r)) : list);
    return { rooms: mark(s.rooms), robotRooms: mark(s.robotRooms), lineGroupRooms: mark(s.lineGroupRooms) } as Partial<S>;
  };

  async function refreshRoomOnce(roomId: string): Promise<void> {
    const epoch = currentEpoch();
    api.write(epoch, markHydration(roomId, 'loading'));
    const mark = liveMark();
    try {
      const { chat } = chatData();
      const fresh = await chat.getRoomById(roomId, { refresh: true });
      if (!fresh) {
        api.write(epoch, markHydration(roomId, 'failed'));
        return;
      }
      const [hydrated] = applyLocalOverlay(await hydrate([fresh]), await chat.listMyChatRooms());
      landRead(epoch, mark, (s) => {
        const held = findHeldRoom(s, roomId);
        let merged = mergeRoom(held, { ...hydrated!, hydrationStatus: 'hydrated' }, { preserveReadState: s.openWindows.includes(roomId) });
        if (held && held.lastMessage && !isPlaceholderPreview(held.lastMessage) && (!hydrated!.lastMessage || roomTime(hydrated!) < roomTime(held))) {
          merged = { ...merged, lastMessage: held.lastMessage, time: held.time, updateTime: held.updateTime };
        }
        if (isGroupRoom(merged)) {
          console.info('[LineGroupRooms][refreshRoom-snapshot]', { roomId, existed: !!held, rooms: s.rooms.length, robotRooms: s.robotRooms.length, lineGroupRooms: s.lineGroupRooms.length });
        }
        return { ...upsertRoomsIntoLists(s, [merged]), roomSnapshotsById: { ...s.roomSnapshotsById, [roomId]: merged } } as Partial<S>;
      });
    } catch (error) {
      console.warn(TAG, 'error refresh room', { roomId, error });
      api.write(epoch, markHydration(roomId, 'failed'));
    }
  }

  async function toggleClientFlag(roomId: string, value: boolean | undefined, flag: 'isFavorite' | 'isVip'): Promise<void> {
    const s = api.get();
    const room = s.rooms.find((r) => r.id === roomId) ?? s.robotRooms.find((r) => r.id === roomId);
    if (!room || !(isServiceRoom(room) || room.bffType === 'services')) return;
    const clientId = [room.contactId, room.customerId, room.ownerId].map((v) => v?.trim()).find(Boolean);
    if (!clientId) return;
    const next = value ?? !room[flag];
    const epoch = currentEpoch();
    const { crm } = chatData();
    if (flag === 'isFavorite') await (next ? crm.addFavoriteClient({ clientId }) : crm.removeFavoriteClient(clientId));
    else await (next ? crm.bindVipClient({ clientId }) : crm.unbindVipClient({ clientId }));
    const set = (list: ChatRoom[]) => list.map((r) => (r.id === roomId ? { ...r, [flag]: next } : r));
    api.write(epoch, (st) => ({ rooms: set(st.rooms), robotRooms: set(st.robotRooms) }) as Partial<S>);
  }

  const actions: RoomListActions = {
    loadRooms(options = {}) {
      if (flights.loadRooms) return flights.loadRooms;
      const run = loadRoomsOnce(options).finally(() => {
        if (flights.loadRooms === run) flights.loadRooms = null;
      });
      flights.loadRooms = run;
      return run;
    },

    loadMyChatRooms: () => actions.loadRooms(),

    async loadRobotRooms() {
      const epoch = currentEpoch();
      const mark = liveMark();
      const robot = await chatData().chat.listRobotChatRooms();
      landRead(epoch, mark, (s) => ({ robotRooms: sortRooms(robot), rooms: mergeRoomLists(s.rooms, robot) }) as Partial<S>);
    },

    refreshFromServer(options = {}) {
      if (flights.refresh) return flights.refresh;
      const run = refreshOnce(options).finally(() => {
        if (flights.refresh === run) flights.refresh = null;
      });
      flights.refresh = run;
      return run;
    },

    async refreshProcessingFromServer(options = {}) {
      const scope = options.scope ?? 'all';
      const epoch = currentEpoch();
      const session = currentScopeSession();
      const memberId = options.memberId?.trim() || effectiveScopeMember(scope, session);
      const key = processingScopeKey(scope, session);
      const dedupeKey = `${key}:${memberId ?? ''}`;
      if (scope === 'mine' && !memberId) return;
      // The same read on its way answers this call too, so it must stay the latest one asked.
      if (flights.processing?.key === dedupeKey) return flights.processing.promise.catch(() => undefined);
      const request = ++flights.processingRequest;
      flights.processingScope = scope;
      if (api.get().status !== 'loading') api.write(epoch, { status: 'loading' } as Partial<S>);
      const run = processingOnce(scope, memberId, request, epoch, {
        source: options.source ?? 'chat-store-refresh-processing', traceId: options.traceId, scopeSignature: options.scopeSignature,
      }).finally(() => {
        if (flights.processing?.promise === run) flights.processing = null;
      });
      flights.processing = { key: dedupeKey, promise: run };
      return run;
    },

    loadMoreProcessingRooms: () => exclusive('load more processing rooms', async () => {
      const epoch = currentEpoch();
      const s = api.get();
      const session = currentScopeSession();
      const scope: ProcessingScope = s.processingScopeSnapshot?.scope ?? 'all';
      const key = processingScopeKey(scope, session);
      if (!readScopeHasMore(s.processingHasMoreByScope, key, s.processingHasMore)) return;
      if (scope === 'mine' && !effectiveScopeMember(scope, session)) return;
      const cursor = readScopeCursor(s.processingWeightCursorByScope, key, s.processingScopeKey, s.processingWeightCursor);
      const mark = liveMark();
      const page = await processingPage(scope, cursor, { source: 'chat-store-load-more-processing' });
      const rooms = applyLocalOverlay(await hydrate(page.rooms), await chatData().chat.listMyChatRooms());
      landRead(epoch, mark, (st) => {
        const previous = st.processingScopeKey === key ? st.processingScopeSnapshot?.roomIds ?? [] : [];
        const heldIds = new Set(st.rooms.map((r) => r.id));
        const ids = [...new Set([...previous.filter((id) => heldIds.has(id)), ...rooms.map((r) => r.id)])];
        return {
          rooms: mergeIntoHeldList(st.rooms, rooms, st.openWindows),
          ...processingWrite(scope, { ...page, weight: finite(page.weight) ? page.weight : cursor }, ids, cursor)(st),
        } as Partial<S>;
      });
    }),

    loadMoreRobotRooms: () => exclusive('load more robot rooms', async () => {
      const epoch = currentEpoch();
      const s = api.get();
      const key = listScopeKey('robot', currentScopeSession());
      if (!readScopeHasMore(s.robotHasMoreByScope, key, s.robotHasMore)) return;
      const cursor = readScopeCursor(s.robotRefreshTimeCursorByScope, key, s.robotScopeKey, s.robotRefreshTimeCursor);
      const mark = liveMark();
      const page = await chatData().pages.robotPage({ pageSize: ROOM_PAGE_SIZE, refreshTime: cursor });
      landRead(epoch, mark, (st) => ({
        rooms: mergeIntoHeldList(st.rooms, page.rooms, st.openWindows),
        ...pagingWrite({ rooms: mergeIntoHeldList(st.robotRooms, page.rooms), refreshTime: finite(page.refreshTime) ? page.refreshTime : cursor, hasNextPage: page.hasNextPage }, null)(st),
      }) as Partial<S>);
    }),

    loadMoreDoneRooms: () => exclusive('load more done rooms', async () => {
      const epoch = currentEpoch();
      const s = api.get();
      const key = listScopeKey('done', currentScopeSession());
      if (!readScopeHasMore(s.doneHasMoreByScope, key, s.doneHasMore)) return;
      const cursor = readScopeCursor(s.doneRefreshTimeCursorByScope, key, s.doneScopeKey, s.doneRefreshTimeCursor);
      const mark = liveMark();
      const page = await chatData().pages.donePage({ pageSize: ROOM_PAGE_SIZE, refreshTime: cursor });
      const rooms = applyLocalOverlay(await hydrate(page.rooms), await chatData().chat.listMyChatRooms());
      landRead(epoch, mark, (st) => ({
        rooms: mergeIntoHeldList(st.rooms, rooms, st.openWindows),
        ...pagingWrite(null, { refreshTime: finite(page.refreshTime) ? page.refreshTime : cursor, hasNextPage: page.hasNextPage })(st),
      }) as Partial<S>);
    }),

    async loadMoreLineGroupRooms() {
      if (flights.busy.has('load more group rooms')) {
        console.info('[LineGroupRooms][load-more-skip]', { reason: 'already-loading' });
        return;
      }
      const s = api.get();
      const key = listScopeKey('lineGroup', currentScopeSession());
      if (!readScopeHasMore(s.lineGroupHasMoreByScope, key, s.lineGroupHasMore)) {
        console.info('[LineGroupRooms][load-more-skip]', { reason: 'no-more' });
        return;
      }
      await exclusive('load more group rooms', async () => {
        const epoch = currentEpoch();
        const last = s.lineGroupRooms.at(-1);
        const cursor = last ? { updateTime: last.updateTime || last.time || '', id: last.id } : undefined;
        console.info('[LineGroupRooms][load-more-request]', { cursor });
        const mark = liveMark();
        const { chat } = chatData();
        if (!chat.listLineGroupChatRoomsWithPagination) {
          console.warn('[LineGroupRooms][load-more] listLineGroupChatRoomsWithPagination not available');
          return;
        }
        const [page, count] = await Promise.all([
          chat.listLineGroupChatRoomsWithPagination({ limit: ROOM_PAGE_SIZE, ...(cursor ? { cursor } : {}) }),
          chat.countLineGroupChatRooms?.() ?? Promise.resolve(undefined),
        ]);
        landRead(epoch, mark, (st) => {
          const before = st.lineGroupRooms.length;
          const lineGroupRooms = mergeIntoHeldList(st.lineGroupRooms, page.rooms);
          const total = finite(count) ? count : st.lineGroupTotalCountByScope[key] ?? st.lineGroupTotalCount ?? lineGroupRooms.length;
          console.info('[LineGroupRooms][load-more-local-db]', { before, incoming: page.rooms.length, after: lineGroupRooms.length });
          return {
            lineGroupRooms, lineGroupScopeKey: key, lineGroupHasMore: page.hasMore, lineGroupHasMoreByScope: { ...st.lineGroupHasMoreByScope, [key]: page.hasMore },
            lineGroupTotalCount: total, lineGroupTotalCountByScope: { ...st.lineGroupTotalCountByScope, [key]: total },
          } as Partial<S>;
        });
      });
    },

    async reloadLineGroupRoomsFromDb() {
      const epoch = currentEpoch();
      const mark = liveMark();
      try {
        const { chat } = chatData();
        const limit = Math.max(ROOM_PAGE_SIZE, api.get().lineGroupRooms.length);
        const [page, count] = await Promise.all([
          chat.listLineGroupChatRoomsWithPagination ? chat.listLineGroupChatRoomsWithPagination({ limit }) : chat.listLineGroupChatRooms().then((rooms) => ({ rooms, hasMore: false })),
          chat.countLineGroupChatRooms?.() ?? Promise.resolve(undefined),
        ]);
        const key = listScopeKey('lineGroup', currentScopeSession());
        const total = Math.max(finite(count) ? count : page.rooms.length, page.rooms.length);
        landRead(epoch, mark, (st) => ({
          lineGroupRooms: sortRooms(dropDeletedRooms(mergeIntoHeldList(st.lineGroupRooms, page.rooms))),
          lineGroupTotalCount: total, lineGroupTotalCountByScope: { ...st.lineGroupTotalCountByScope, [key]: total }, lineGroupScopeKey: key,
        }) as Partial<S>);
        console.info('[LineGroupRooms][reload-from-db]', { count: page.rooms.length, total });
      } catch (error) {
        console.warn('[LineGroupRooms][reload-from-db] failed', error);
      }
    },

    async reinitializeForScopeChange(options = {}) {
      const reinit = ++flights.reinitRequest;
      resetRoomListFlights({ keepMemo: true });
      const epoch = advanceEpoch();
      const s = api.get();
      const keep = options.preserveOpenWindows && s.openWindows.length > 0 ? s.openWindows : [];
      const keepRooms = keep.map((id) => findHeldRoom(s, id)).filter((r): r is ChatRoom => !!r);
      const only = <V>(map: Record<string, V>) => Object.fromEntries(Object.entries(map).filter(([id]) => keep.includes(id)));
      api.write(epoch, {
        ...initialRoomListState(),
        tenantSwitchReinitializeSuppressed: s.tenantSwitchReinitializeSuppressed,
        rooms: sortRooms(keepRooms),
        roomSnapshotsById: Object.fromEntries(keepRooms.map((r) => [r.id, r])),
        messages: only(s.messages), messageLoadStatus: only(s.messageLoadStatus), messageErrorByRoom: only(s.messageErrorByRoom),
        olderMessageLoadStatus: only(s.olderMessageLoadStatus), olderMessageErrorByRoom: only(s.olderMessageErrorByRoom),
        messageHasOlder: only(s.messageHasOlder), highlightedMessageByRoom: only(s.highlightedMessageByRoom),
        openWindows: keep,
        activeWindowId: keep.length ? (s.activeWindowId && keep.includes(s.activeWindowId) ? s.activeWindowId : keep[0]!) : null,
      } as unknown as Partial<S>);
      hooks.ensureRealtime();
      await actions.refreshProcessingFromServer({ scope: 'all', source: options.source ?? 'chat-store-reinitialize', scopeSignature: options.scopeSignature });
      void warmSecondaryLists(reinit, epoch);
    },

    setTenantSwitchReinitializeSuppressed(value) {
      api.write(currentEpoch(), { tenantSwitchReinitializeSuppressed: value } as Partial<S>);
    },

    refreshRoom(roomId) {
      const running = flights.rooms.get(roomId);
      if (running) return running;
      const run = refreshRoomOnce(roomId).finally(() => {
        if (flights.rooms.get(roomId) === run) flights.rooms.delete(roomId);
      });
      flights.rooms.set(roomId, run);
      return run;
    },

    updateRoom(roomId, patch) {
      api.write(currentEpoch(), (s) => {
        if (patch.status === 'Delete') {
          const drop = (list: ChatRoom[]) => list.filter((r) => r.id !== roomId);
          return { rooms: drop(s.rooms), robotRooms: drop(s.robotRooms), lineGroupRooms: drop(s.lineGroupRooms) } as Partial<S>;
        }
        const apply = (list: ChatRoom[]) => list.map((r) => (r.id === roomId ? { ...r, ...patch } : r));
        const inRooms = s.rooms.some((r) => r.id === roomId);
        const snapshot = s.roomSnapshotsById[roomId];
        return {
          rooms: apply(s.rooms), robotRooms: apply(s.robotRooms), lineGroupRooms: apply(s.lineGroupRooms),
          ...(inRooms && snapshot ? { roomSnapshotsById: { ...s.roomSnapshotsById, [roomId]: { ...snapshot, ...patch } } } : {}),
        } as Partial<S>;
      });
    },

    upsertRoomSnapshot(room) {
      const rooms = (Array.isArray(room) ? room : [room]).filter((r) => r && typeof r.id === 'string');
      if (!rooms.length) return;
      api.write(currentEpoch(), (s) => ({
        ...upsertRoomsIntoLists(s, rooms),
        roomSnapshotsById: { ...s.roomSnapshotsById, ...Object.fromEntries(rooms.map((r) => [r.id, r])) },
      }) as Partial<S>);
    },

    async markRoomDissolved(roomId) {
      const epoch = currentEpoch();
      await chatData().chat.updateRoomState(roomId, { status: 'Delete' });
      api.write(epoch, (s) => {
        const drop = (list: ChatRoom[]) => list.filter((r) => r.id !== roomId);
        const snapshot = s.roomSnapshotsById[roomId];
        return {
          rooms: drop(s.rooms), robotRooms: drop(s.robotRooms), lineGroupRooms: drop(s.lineGroupRooms),
          ...(snapshot ? { roomSnapshotsById: { ...s.roomSnapshotsById, [roomId]: { ...snapshot, status: 'Delete' } } } : {}),
        } as Partial<S>;
      });
    },

    toggleFavorite: (roomId, value) => toggleClientFlag(roomId, value, 'isFavorite'),
    toggleVip: (roomId, value) => toggleClientFlag(roomId, value, 'isVip'),

    togglePinned(roomId, value) {
      api.write(currentEpoch(), (s) => ({ rooms: s.rooms.map((r) => (r.id === roomId ? { ...r, isPinned: value ?? !r.isPinned } : r)) }) as Partial<S>);
    },
  };

  async function warmSecondaryLists(reinit: number, epoch: number): Promise<void> {
    const mark = liveMark();
    try {
      const { pages, chat } = chatData();
      const [done, robot] = await Promise.allSettled([
        pages.donePage({ pageSize: ROOM_PAGE_SIZE, refreshTime: 0 }).then(async (page) => ({ ...page, rooms: applyLocalOverlay(await hydrate(page.rooms), await chat.listMyChatRooms()) })),
        pages.robotPage({ pageSize: ROOM_PAGE_SIZE, refreshTime: 0 }),
      ]);
      if (reinit !== flights.reinitRequest) return;
      if (done.status === 'rejected') console.warn(TAG, 'error warm done chat list', done.reason);
      if (robot.status === 'rejected') console.warn(TAG, 'error warm robot chat list', robot.reason);
      const donePage = done.status === 'fulfilled' ? done.value : null;
      const robotPage = robot.status === 'fulfilled' ? robot.value : null;
      if (!donePage && !robotPage) return;
      const landed = landRead(epoch, mark, (s) => {
        const guarded = robotPage ? guardRobotPage(robotPage.rooms, s.rooms) : null;
        if (guarded) logGuard(guarded.dropped);
        const incoming = mergeRoomLists(donePage?.rooms ?? [], guarded?.rooms ?? []);
        return {
          rooms: mergeIntoHeldList(s.rooms, incoming, s.openWindows),
          ...pagingWrite(robotPage && guarded ? { ...robotPage, rooms: guarded.rooms } : null, donePage)(s),
        } as Partial<S>;
      });
      if (landed) backgroundGroupSync(false, '[LineGroupSync] background sync failed during reinitialize');
    } catch (error) {
      console.warn(TAG, 'error warm scope secondary chat lists', error);
    }
  }

  return actions;
}
