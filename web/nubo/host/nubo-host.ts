// The host of one shown mini-app: it knows the app, the user and where the app was opened from, and answers
// the app's calls from those, from the chat store and from the screen that shows it. It has two faces: the
// flat API object a same-origin frame gets as its `KovaAPI`, and the `request` router the message bridges
// call. Every call gets an answer: what this host cannot do answers "not supported" (or, for the chat-room
// methods of an app not opened from a room, "requires chat room context"); only the router's own table is
// reachable. An app reaches only the room it was opened from: it sends there and reads that room's status.
import { resolveAvatarUrl } from '@/ui/use-avatar-url';
import { nuboChat } from './nubo-chat-access';
import { createNuboEvents, type NuboHandler } from './nubo-events';
import { defaultNuboNativeAdapter, type NuboNativeAdapter } from './nubo-native-adapter';
import type { NuboOpener } from './nubo-opener';
import { ok, unavailable, type NuboResult } from './nubo-result';
import { findContactRoom, findMember, findRoomByOpenId, memberUser, roomUser } from './nubo-rooms';
import { toNuboSendRequest, type NuboSendRequest } from './nubo-send';

export interface NuboHostItem {
  id: string;
  name: string;
  title?: string;
  url: string;
  displayType?: string;
  applyType?: string;
  userType?: string;
  nuboKey?: string;
}

export interface NuboProfile {
  id: string;
  nickName: string;
  imgSrc?: string;
  userType: 'employee';
  department?: string;
  authToken: string | null;
  openId: string;
  appType: 'client';
  accountId?: string;
  clientType: 'kova';
  tenantCode?: string;
  tenantId?: string;
  serviceNumberId?: string;
}

export interface NuboHostCallbacks {
  onClose?(): void;
  onTitleChange?(title: string): void;
  onUnreadChange?(count: number): void;
  onBadgeStateChange?(shown: boolean): void;
  onOpenRoom?(roomId: string): void;
  onOpenUserRoom?(openId: string): string | undefined | Promise<string | undefined>;
  onNavigateToTab?(tab: unknown, params: unknown): void;
  onSelectMessage?(text: string): void;
  onShareMessage?(payload: unknown): NuboResult | Promise<NuboResult>;
  onShareTargetPicker?(templateObj: unknown, options: unknown): NuboResult | Promise<NuboResult>;
  onSendMessage?(request: NuboSendRequest): Promise<unknown> | void;
}

export interface NuboHostOptions {
  nuboItem: NuboHostItem;
  /** Mini-apps `getNuboItem` may name. */
  allNubos?: readonly NuboHostItem[];
  /** The opener now; read afresh on every call, so a refreshed room is seen without a new host. */
  getOpener(): NuboOpener;
  profile: NuboProfile;
  /** The room the app belongs to. */
  activeRoomId?: string;
  callbacks?: NuboHostCallbacks;
  nativeAdapter?: NuboNativeAdapter;
}

export interface NuboInitPayload extends NuboResult {
  data: NuboProfile;
  nuboId: string;
  nuboItem: { id: string; name: string; title: string; url: string; displayType?: string; userType: string };
  info: NuboOpener;
}

/** The flat API object: 47 members, the aliases sharing one implementation. */
// Pages call it with whatever they pass: every member reads its arguments defensively.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type NuboApi = Readonly<Record<string, (...args: any[]) => unknown>>;

export interface NuboHost {
  request(method: string, params?: unknown, callbackId?: string): Promise<unknown>;
  /** The flat API object a same-origin frame gets as its `KovaAPI`. */
  api: NuboApi;
  initPayload(): NuboInitPayload;
  /** Emits on the host's own events (the app listens through `listen`). */
  emit(name: string, payload?: unknown): void;
  /** Whether the page has called `init`: only such a page listens to the host asking it to close. */
  initialised(): boolean;
  /** The page already called `init` of an earlier host of its place (a parked child webview shown again): it
   * counts as started, and is not sent "initLApp" again, having had it. */
  resumeInit(): void;
  /** Drops the listeners and the pending "initLApp" timers; later calls change nothing on screen. */
  dispose(): void;
}

const TAG = '[NUBO]';
/** How long after `init` the host repeats its answer as "initLApp" (pages listen after calling). */
export const INIT_EVENT_DELAY_MS = 500;

type Params = Record<string, unknown>;
const record = (params: unknown): Params => (params && typeof params === 'object' && !Array.isArray(params) ? (params as Params) : {});
const textOf = (params: unknown, key: string): string | undefined => {
  const value = record(params)[key];
  return typeof value === 'string' ? value : undefined;
};
const textOrSelf = (params: unknown, key: string): string => textOf(params, key) ?? (typeof params === 'string' ? params : '');
const valueOf = (params: unknown, ...keys: string[]): unknown => {
  const object = record(params);
  for (const key of keys) if (key in object) return object[key];
  return params;
};
const text = (value: unknown): string => (typeof value === 'string' ? value : '');

export function createNuboHost(options: NuboHostOptions): NuboHost {
  const { nuboItem: item, profile, callbacks: given = {}, nativeAdapter = defaultNuboNativeAdapter } = options;
  let disposed = false;
  // A disposed host still answers, but no longer reaches the screen that showed it.
  const callbacks = new Proxy(given, { get: (target, key: keyof NuboHostCallbacks) => (disposed ? undefined : target[key]) });
  const events = createNuboEvents((name, error) => console.warn(TAG, 'listener failed', name, error));
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const opener = () => options.getOpener();
  const notHere = (method: string) => unavailable(method, opener().openerScene);
  const emitKeyed = <T>(word: string, callbackId: string | undefined, answer: T): T => {
    if (callbackId) events.emit(word + callbackId, answer);
    return answer;
  };
  // A room the app names that is not the one it was opened from is out of its reach.
  const otherRoom = (method: string, roomId: string): NuboResult | null => {
    const own = opener().roomId;
    return roomId && roomId !== own ? { code: 'Nubo.DomainContextMismatch', msg: `${method} is limited to the room the mini-app was opened from` } : null;
  };
  const rooms = () => nuboChat().rooms();

  const initPayload = (): NuboInitPayload => ({
    code: 'Nubo.OK',
    data: profile,
    nuboId: item.id,
    nuboItem: { id: item.id, name: item.name, title: item.title || item.name, url: item.url, displayType: item.displayType ?? item.applyType, userType: item.userType ?? 'all' },
    info: opener(),
  });

  let initialised = false;
  const init = (): NuboInitPayload => {
    initialised = true;
    const payload = initPayload();
    const timer = setTimeout(() => {
      timers.delete(timer);
      events.emit('initLApp', payload);
    }, INIT_EVENT_DELAY_MS);
    timers.add(timer);
    return payload;
  };

  const getRoomStatus = (roomId: string): NuboResult => {
    const current = opener();
    if (current.openerScene !== 'Room') return notHere('getRoomStatus');
    const refused = otherRoom('getRoomStatus', roomId.trim());
    if (refused) return refused;
    const id = options.activeRoomId || current.roomId || nuboChat().activeRoomId() || '';
    const room = rooms().find((r) => r.id === id);
    const answer: NuboResult =
      room && (room.roomType === 'SERVICES' || room.roomType === 'SERVICE_MEMBER')
        ? ok({ status: room.status, channel: room.channel, ...(room.channel ? { channelList: [room.channel] } : {}) })
        : { code: 'Nubo.NotSupport' };
    events.emit(`getRoomStatus${roomId}`, answer);
    return answer;
  };

  const person = async (method: 'getAvatar' | 'getUser', openId: string, scopeId: string): Promise<NuboResult> => {
    const all = rooms();
    const room = findRoomByOpenId(all, openId);
    const member = room ? undefined : findMember(all, openId);
    let answer: NuboResult = { code: 'Nubo.NotExistUser' };
    if (method === 'getAvatar') {
      if (room?.avatar) answer = ok({ image: room.avatar });
      else if (member?.userInfo?.avatarId) answer = ok({ image: (await resolveAvatarUrl(member.userInfo.avatarId, 's')) ?? '' });
    } else if (room) answer = ok(roomUser(room));
    else if (member) answer = ok(memberUser(member, openId.trim(), (await resolveAvatarUrl(member.userInfo?.avatarId, 's')) ?? ''));
    events.emit(method + openId + scopeId, answer);
    return answer;
  };

  const changeNuboTitle = (title: unknown): NuboResult => {
    const trimmed = text(title).trim();
    if (!trimmed) return { code: 'Nubo.InvalidParams', msg: 'title is required' };
    callbacks.onTitleChange?.(trimmed);
    return ok();
  };

  const sendState = (flag: unknown): NuboResult => {
    const shown = Boolean(flag);
    if (!shown) callbacks.onUnreadChange?.(0);
    callbacks.onBadgeStateChange?.(shown);
    return ok();
  };

  const sendNumber = (value: unknown): NuboResult => {
    const n = Number(value);
    callbacks.onUnreadChange?.(Number.isFinite(n) ? n : 0);
    return ok();
  };

  // Only into the room the app was opened from.
  const sendMessage = async (content: unknown, type?: unknown): Promise<NuboResult> => {
    const current = opener();
    if (current.openerScene !== 'Room') return notHere('sendMessage');
    const roomId = current.roomId;
    if (!roomId || disposed) return { code: 'Nubo.NotSupport' };
    let request: NuboSendRequest;
    try {
      request = toNuboSendRequest(roomId, content, text(type) || 'Text');
    } catch (error) {
      return { code: 'Nubo.InvalidParams', msg: (error as Error).message };
    }
    await (given.onSendMessage ? given.onSendMessage(request) : nuboChat().send(request));
    return ok();
  };

  const selectMessage = (content: unknown): NuboResult => {
    if (opener().openerScene !== 'Room') return notHere('selectMessage');
    if (typeof content !== 'string' || !content.trim()) return { code: 'Nubo.InvalidParams', msg: 'selectMessage only supports non-empty text' };
    if (!callbacks.onSelectMessage) return { code: 'Nubo.NotSupport' };
    callbacks.onSelectMessage(content);
    return ok();
  };

  const getNuboItem = (key: unknown, callbackId?: string): NuboResult => {
    const found = (options.allNubos ?? [item]).find((entry) => entry.nuboKey === key || entry.id === key);
    const answer: NuboResult = found ? ok({ id: found.id, name: found.name, nuboKey: found.nuboKey ?? found.id, title: found.title }) : { code: 'Nubo.NotExist' };
    return emitKeyed('getNuboItem', callbackId, answer);
  };

  const showRoom = (roomId: string): NuboResult => {
    nuboChat().openRoomWindow(roomId);
    return { code: 'Nubo.OK', data: true, roomId };
  };

  const openRoomNow = async (roomId: string): Promise<NuboResult> => {
    const id = roomId.trim();
    if (!id) return { code: 'Nubo.InvalidParams' };
    let room = rooms().find((r) => r.id === id) ?? null;
    if (!room) {
      try {
        room = await nuboChat().loadRoom(id);
      } catch (error) {
        return { code: 'Nubo.RequestFailed', msg: (error instanceof Error && error.message) || 'failed to fetch room' };
      }
    }
    if (!room) return { code: 'Nubo.NotExistUser', data: false };
    const answer = showRoom(room.id);
    callbacks.onOpenRoom?.(room.id);
    return answer;
  };

  const openRoom = async (roomId: unknown, callbackId?: string): Promise<NuboResult> => {
    const answer = await openRoomNow(text(roomId));
    return answer.code === 'Nubo.InvalidParams' ? answer : emitKeyed('openRoom', callbackId, answer);
  };

  const openUserRoom = async (openId: unknown, callbackId?: string): Promise<NuboResult> => {
    const id = text(openId).trim();
    if (!id) return { code: 'Nubo.InvalidParams' };
    const roomId = findRoomByOpenId(rooms(), id)?.id ?? (await callbacks.onOpenUserRoom?.(id));
    const answer: NuboResult = roomId ? await openRoomNow(roomId) : { code: 'Nubo.NotExistUser', data: false };
    return emitKeyed('openUserRoom', callbackId, answer);
  };

  const openCustomerChat = (id: unknown): NuboResult => {
    const wanted = text(id).trim();
    if (!wanted) return { code: 'Nubo.InvalidParams' };
    const room = findContactRoom(rooms(), wanted);
    return room ? showRoom(room.id) : { code: 'Nubo.NotExistUser', data: false };
  };

  const shared = async (method: 'shareMessage' | 'shareTargetPicker', call: (() => NuboResult | Promise<NuboResult>) | undefined, callbackId?: string) =>
    emitKeyed(method, callbackId, call ? await call() : notHere(method));

  const notCarriedOut = (method: string) => (_arg?: unknown, callbackId?: unknown) => emitKeyed(method, cbOf(callbackId), notHere(method));

  const getNuboConfig = () => ({ id: item.id, name: item.name, title: item.title || item.name, url: item.url, userType: item.userType ?? 'all' });
  const shareMessage = (payload: unknown, callbackId?: string) => shared('shareMessage', callbacks.onShareMessage && (() => callbacks.onShareMessage!(payload)), callbackId);
  const shareTargetPicker = (templateObj: unknown, shareOptions: unknown, callbackId?: string) =>
    shared('shareTargetPicker', opener().openerScene === 'Room' && callbacks.onShareTargetPicker ? () => callbacks.onShareTargetPicker!(templateObj, shareOptions) : undefined, callbackId);
  const getCurrentPosition = async (callbackId?: string) => emitKeyed('getCurrentPosition', callbackId, await nativeAdapter.getCurrentPosition());
  const openContactChat = (serviceNumberId: unknown, openId?: unknown) => openCustomerChat(text(openId).trim() || serviceNumberId);
  const closeNubo = (): void => callbacks.onClose?.();
  const closeWindow = (): true => {
    closeNubo();
    return true;
  };

  const scanCode = (callbackId?: string) => emitKeyed('scanCode', callbackId, notHere('scanCode'));
  const confirmCloseWindow = (): NuboResult => (closeWindow(), { code: 'Nubo.OK' });
  const cbOf = (callbackId: unknown): string | undefined => text(callbackId) || undefined;

  const api = {
    listen: (name: string, handler: NuboHandler) => events.listen(name, handler),
    listenonce: (name: string, handler: NuboHandler) => events.listenonce(name, handler),
    removeAllListen: () => events.removeAllListen(),
    request: (method: string, params?: unknown, callbackId?: string) => request(method, params, callbackId),
    init,
    getNuboConfig,
    getOpener: () => opener(),
    getAuthToken: () => profile.authToken ?? null,
    getProfile: () => profile,
    getRoomStatus: (roomId?: unknown) => getRoomStatus(text(roomId)),
    getAvatar: (openId?: unknown, scopeId?: unknown) => person('getAvatar', text(openId), text(scopeId)),
    getUser: (openId?: unknown, scopeId?: unknown) => person('getUser', text(openId), text(scopeId)),
    closeNubo,
    closeWindow,
    changeNuboTitle,
    changeNuboTilte: changeNuboTitle,
    sendNumber,
    sendState,
    sendNuboState: sendState,
    sendNuboStateNumber: sendNumber,
    sendMessage: (content: unknown, type?: unknown) => sendMessage(content, type),
    selectMessage,
    getAllRooms: (callbackId?: unknown) => emitKeyed('getAllRooms', cbOf(callbackId), notHere('getAllRooms')),
    openRoom: (roomId: unknown, callbackId?: unknown) => openRoom(roomId, cbOf(callbackId)),
    openChat: (roomId: unknown, callbackId?: unknown) => openRoom(roomId, cbOf(callbackId)),
    openUserRoom: (openId: unknown, callbackId?: unknown) => openUserRoom(openId, cbOf(callbackId)),
    openUserChat: (openId: unknown, callbackId?: unknown) => openUserRoom(openId, cbOf(callbackId)),
    getNuboItem: (key?: unknown, callbackId?: unknown) => getNuboItem(key ?? item.id, cbOf(callbackId)),
    getUserRooms: (openId?: unknown, callbackId?: unknown) => emitKeyed('getUserRooms', cbOf(callbackId), { ...notHere('getUserRooms'), data: { openId } }),
    getClientType: () => 'kova',
    shareMessage: (payload: unknown, callbackId?: unknown) => shareMessage(payload, cbOf(callbackId)),
    shareTargetPicker: (templateObj: unknown, shareOptions?: unknown, callbackId?: unknown) => shareTargetPicker(templateObj, shareOptions, cbOf(callbackId)),
    navigateToTab: (tab: unknown, params?: unknown) => void callbacks.onNavigateToTab?.(tab, params),
    openContactChat,
    openBossContactChat: (openId: unknown) => openCustomerChat(openId),
    openWindow: (params?: unknown) => nativeAdapter.openWindow(record(params)),
    openDevTools: () => nativeAdapter.openDevTools(),
    openDev: () => nativeAdapter.openDevTools(),
    sendData: () => ok(),
    confirmCloseWindow,
    scanCode: (callbackId?: unknown) => scanCode(cbOf(callbackId)),
    getCurrentPosition: (callbackId?: unknown) => getCurrentPosition(cbOf(callbackId)),
    subscribeCurrentPosition: (key?: unknown) => void events.emit(`CurrentPositionComplete${text(key)}`, { code: 'Nubo.NotSupport' }),
    startEvent: notCarriedOut('startEvent'),
    stopEvent: notCarriedOut('stopEvent'),
    sendCmd: notCarriedOut('sendCmd'),
    getNative: () => ({ code: 'Nubo.NotSupport' }),
  };

  // A null-prototype table: a method name such as "constructor" or "__proto__" finds nothing here.
  type Route = (params: unknown, callbackId: string | undefined) => unknown;
  const routes: Record<string, Route> = Object.assign(Object.create(null) as Record<string, Route>, {
    init: () => init(),
    getNuboConfig,
    getNuboItem: (params: unknown, cb?: string) => getNuboItem(textOf(params, 'nuboId') ?? textOf(params, 'nuboKey') ?? (typeof params === 'string' ? params : item.id), cb),
    getOpener: () => opener(),
    getAuthToken: () => profile.authToken ?? null,
    getProfile: () => profile,
    getClientType: () => 'kova',
    getAvatar: (params: unknown) => person('getAvatar', textOrSelf(params, 'openId'), textOf(params, 'scopeId') ?? ''),
    getUser: (params: unknown) => person('getUser', textOrSelf(params, 'openId'), textOf(params, 'scopeId') ?? ''),
    getRoomStatus: (params: unknown) => getRoomStatus(textOrSelf(params, 'roomId')),
    openRoom: (params: unknown, cb?: string) => openRoom(textOrSelf(params, 'roomId'), cb),
    openChat: (params: unknown, cb?: string) => openRoom(textOrSelf(params, 'roomId'), cb),
    openUserRoom: (params: unknown, cb?: string) => openUserRoom(textOrSelf(params, 'openId'), cb),
    openUserChat: (params: unknown, cb?: string) => openUserRoom(textOrSelf(params, 'openId'), cb),
    openContactChat: (params: unknown) => openContactChat(textOf(params, 'serviceNumberId') ?? '', textOf(params, 'openId') ?? ''),
    openBossContactChat: (params: unknown) => openCustomerChat(textOrSelf(params, 'openId')),
    sendMessage: (params: unknown) => {
      const refused = otherRoom('sendMessage', textOf(params, 'roomId')?.trim() ?? '');
      return refused ?? sendMessage(valueOf(params, 'msg', 'content'), textOf(params, 'type'));
    },
    selectMessage: (params: unknown) => selectMessage(valueOf(params, 'msg', 'content')),
    sendNuboState: (params: unknown) => sendState(valueOf(params, 'value')),
    sendState: (params: unknown) => sendState(valueOf(params, 'value')),
    sendNuboStateNumber: (params: unknown) => sendNumber(valueOf(params, 'value') ?? 0),
    sendNumber: (params: unknown) => sendNumber(valueOf(params, 'value') ?? 0),
    shareMessage: (params: unknown, cb?: string) => shareMessage(valueOf(params, 'payload'), cb),
    shareTargetPicker: (params: unknown, cb?: string) => shareTargetPicker(record(params).templateObj, valueOf(params, 'type', 'options'), cb),
    scanCode: (_params: unknown, cb?: string) => scanCode(cb),
    getCurrentPosition: (_params: unknown, cb?: string) => getCurrentPosition(cb),
    openWindow: (params: unknown) => nativeAdapter.openWindow(record(params)),
    openDev: () => nativeAdapter.openDevTools(),
    openDevTools: () => nativeAdapter.openDevTools(),
    changeNuboTitle: (params: unknown) => changeNuboTitle(titleOf(params)),
    changeNuboTilte: (params: unknown) => changeNuboTitle(titleOf(params)),
    close: closeWindow,
    closeNubo: closeWindow,
    closeWindow,
    confirmCloseWindow,
  });

  async function request(method: string, params?: unknown, callbackId?: string): Promise<unknown> {
    const route = typeof method === 'string' ? routes[method] : undefined;
    const cb = callbackId || textOf(params, 'callbackId') || undefined;
    return route ? route(params, cb) : notHere(String(method));
  }

  return {
    request,
    api: api satisfies NuboApi,
    initPayload,
    emit: (name, payload) => events.emit(name, payload),
    initialised: () => initialised,
    resumeInit() {
      initialised = true;
    },
    dispose() {
      disposed = true;
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
      events.removeAllListen();
    },
  };
}

/** The title a changeNuboTitle request carries: its `title` key (absent counts as empty), else the params as text. */
function titleOf(params: unknown): string {
  if (params && typeof params === 'object' && 'title' in params) return text((params as Params).title);
  return typeof params === 'string' ? params : params === undefined || params === null ? '' : String(params);
}
