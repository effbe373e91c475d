// The host of one shown mini-app: it knows the app, the user and where the app was opened from, and answers
// the app's requests (by method name) from those and from the screen that shows it. Every request gets an
// answer: a method this host does not carry out answers "not supported" (or, for the chat-room methods of
// an app not opened from a room, "requires chat room context"); only the router's own table is reachable.
import { ok, unavailable, type NuboResult } from './nubo-result';
import type { NuboOpener } from './nubo-opener';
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
  authToken?: string | null;
  openId: string;
  appType: 'client';
  clientType: 'kova';
  tenantCode?: string;
  tenantId?: string;
  accountId?: string;
}

export interface NuboRoomStatus {
  roomType: string;
  status?: string;
  channel?: string;
}

export interface NuboHostCallbacks {
  onClose?(): void;
  onTitleChange?(title: string): void;
  onUnreadChange?(count: number): void;
  onBadgeStateChange?(shown: boolean): void;
  onSelectMessage?(text: string): void;
  onSendMessage?(request: NuboSendRequest): Promise<unknown> | void;
}

export interface NuboHostOptions {
  nuboItem: NuboHostItem;
  allNubos?: readonly NuboHostItem[];
  getOpener(): NuboOpener;
  profile: NuboProfile;
  /** The opener room as the chat store holds it now; none when it is not loaded. */
  getRoom?(roomId: string): NuboRoomStatus | undefined;
  callbacks?: NuboHostCallbacks;
}

export interface NuboInitPayload extends NuboResult {
  data: NuboProfile;
  nuboId: string;
  nuboItem: { id: string; name: string; title: string; url: string; displayType?: string; userType: string };
  info: NuboOpener;
}

export interface NuboHost {
  request(method: string, params?: unknown, callbackId?: string): Promise<unknown>;
  initPayload(): NuboInitPayload;
}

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

export function createNuboHost(options: NuboHostOptions): NuboHost {
  const { nuboItem: item, profile, callbacks = {} } = options;
  const opener = () => options.getOpener();
  const notHere = (method: string) => unavailable(method, opener().openerScene);

  const initPayload = (): NuboInitPayload => ({
    code: 'Nubo.OK',
    data: profile,
    nuboId: item.id,
    nuboItem: { id: item.id, name: item.name, title: item.title || item.name, url: item.url, displayType: item.displayType ?? item.applyType, userType: item.userType ?? 'all' },
    info: opener(),
  });

  const getRoomStatus = (roomId: string): NuboResult => {
    const current = opener();
    if (current.openerScene !== 'Room') return notHere('getRoomStatus');
    const room = options.getRoom?.(roomId.trim() || current.roomId || '');
    if (!room || (room.roomType !== 'SERVICES' && room.roomType !== 'SERVICE_MEMBER')) return { code: 'Nubo.NotSupport' };
    return ok({ status: room.status, channel: room.channel, ...(room.channel ? { channelList: [room.channel] } : {}) });
  };

  const changeTitle = (params: unknown): NuboResult => {
    const raw = params && typeof params === 'object' && 'title' in params ? (textOf(params, 'title') ?? '') : String(params ?? '');
    const title = raw.trim();
    if (!title) return { code: 'Nubo.InvalidParams', msg: 'title is required' };
    callbacks.onTitleChange?.(title);
    return ok();
  };

  const sendState = (flag: boolean): NuboResult => {
    if (!flag) callbacks.onUnreadChange?.(0);
    callbacks.onBadgeStateChange?.(flag);
    return ok();
  };

  const sendNumber = (value: unknown): NuboResult => {
    const n = Number(value);
    callbacks.onUnreadChange?.(Number.isFinite(n) ? n : 0);
    return ok();
  };

  // Only into the room the app was opened from: the app names no room of its own.
  const sendMessage = async (content: unknown, type: string | undefined): Promise<NuboResult> => {
    const current = opener();
    if (current.openerScene !== 'Room') return notHere('sendMessage');
    if (!current.roomId || !callbacks.onSendMessage) return { code: 'Nubo.NotSupport' };
    let request: NuboSendRequest;
    try {
      request = toNuboSendRequest(current.roomId, content, type || 'Text');
    } catch (error) {
      return { code: 'Nubo.InvalidParams', msg: (error as Error).message };
    }
    await callbacks.onSendMessage(request);
    return ok();
  };

  const selectMessage = (content: unknown): NuboResult => {
    if (opener().openerScene !== 'Room') return notHere('selectMessage');
    if (typeof content !== 'string' || !content.trim()) return { code: 'Nubo.InvalidParams', msg: 'selectMessage only supports non-empty text' };
    if (!callbacks.onSelectMessage) return { code: 'Nubo.NotSupport' };
    callbacks.onSelectMessage(content);
    return ok();
  };

  const getNuboItem = (key: string): NuboResult => {
    const found = (options.allNubos ?? [item]).find((entry) => entry.nuboKey === key || entry.id === key);
    return found ? ok({ id: found.id, name: found.name, nuboKey: found.nuboKey ?? found.id, title: found.title }) : { code: 'Nubo.NotExist' };
  };

  const close = (): true => {
    callbacks.onClose?.();
    return true;
  };

  // A null-prototype table: a method name such as "constructor" or "__proto__" finds nothing here.
  const routes: Record<string, (params: unknown) => unknown> = Object.assign(Object.create(null) as Record<string, (params: unknown) => unknown>, {
    init: () => initPayload(),
    getNuboConfig: () => ({ id: item.id, name: item.name, title: item.title || item.name, url: item.url, userType: item.userType ?? 'all' }),
    getNuboItem: (params: unknown) => getNuboItem(textOf(params, 'nuboId') ?? textOf(params, 'nuboKey') ?? (typeof params === 'string' ? params : item.id)),
    getOpener: () => opener(),
    getAuthToken: () => profile.authToken ?? null,
    getProfile: () => profile,
    getClientType: () => 'kova',
    getRoomStatus: (params: unknown) => getRoomStatus(textOrSelf(params, 'roomId')),
    sendMessage: (params: unknown) => sendMessage(valueOf(params, 'msg', 'content'), textOf(params, 'type')),
    selectMessage: (params: unknown) => selectMessage(valueOf(params, 'msg', 'content')),
    sendNuboState: (params: unknown) => sendState(Boolean(valueOf(params, 'value'))),
    sendState: (params: unknown) => sendState(Boolean(valueOf(params, 'value'))),
    sendNuboStateNumber: (params: unknown) => sendNumber(valueOf(params, 'value') ?? 0),
    sendNumber: (params: unknown) => sendNumber(valueOf(params, 'value') ?? 0),
    changeNuboTitle: changeTitle,
    changeNuboTilte: changeTitle,
    close,
    closeNubo: close,
    closeWindow: close,
    confirmCloseWindow: () => (close(), ok(undefined)),
    sendData: () => ok(),
  });

  return {
    initPayload,
    async request(method, params) {
      const route = routes[method];
      return route ? route(params) : notHere(method);
    },
  };
}
