// The child webviews of this page (one per shown item), laid over the page by the shell, and the bridge that
// answers their mini-apps. The shell stamps each bridge request with the label of the child webview that sent
// it, so a request counts only for the host of that label; its answer goes to that child webview alone.
// Every operation does nothing outside the desktop shell. Operations go to the shell one after the other, in
// the order the page makes them, so a quick mount and unmount never leave a child webview behind.
// A child webview whose screen goes away for a while (its chat window off the screen with another view, its
// tab not the one shown) is parked: hidden out of the window's way with its page and bridge kept, and shown
// again by the next mount of its label for the same page (address and the screen's name for it); a later
// host of the label answers its page from then on, told that the page started already when it did (the page
// does not call `init` again, and a host that thought it never started would close it without asking).
import { emitTo, hasNativeBridge, invoke, listen, type UnlistenFn } from '@/framework';
import { answerBridgeRequest, MAX_IN_FLIGHT, readBridgeRequest, type NuboRouter } from '../host/nubo-frame-bridge';
import type { NuboHost } from '../host/nubo-host';
import type { NuboResult } from '../host/nubo-result';
import type { ChildWebviewBounds } from './child-webview-label';

const TAG = '[NUBO]';
export const BRIDGE_REQUEST_EVENT = 'nubo-bridge-request';
export const BRIDGE_RESPONSE_EVENT = 'nubo-bridge-response';

interface StampedRequest {
  label: string;
  request: unknown;
}

let queue: Promise<unknown> = Promise.resolve();
const inOrder = <T>(operation: () => Promise<T>): Promise<T> => {
  const next = queue.then(operation, operation);
  queue = next.catch(() => undefined);
  return next;
};

/** What answers a child webview's page: its host. */
export type ChildWebviewRouter = NuboRouter & Pick<NuboHost, 'resumeInit'>;

interface Answering {
  /** The host that answers now: the one of the latest mount. */
  router: ChildWebviewRouter;
  /** The page has called `init`, of this host or an earlier one of the label. */
  started: boolean;
}

interface ChildBridge {
  stop: Promise<UnlistenFn>;
  answering: Answering;
}

const bridges = new Map<string, ChildBridge>();
/** The page each child webview was created for. */
const pages = new Map<string, string>();
const parked = new Set<string>();

/** Hidden, and out of the window's way as well. */
const FAR_AWAY = { x: -20000, y: -20000, width: 1, height: 1 };

const setBounds = (label: string, b: ChildWebviewBounds) =>
  invoke<void>('plugin:webview|set_webview_position', { label, x: b.x, y: b.y }).then(() =>
    invoke<void>('plugin:webview|set_webview_size', { label, width: b.width, height: b.height }));

// Answers and host events reach the child webview by the same event, which the shell delivers to the child of
// that label only, and only when this page holds it.
const toChild = (label: string, message: Record<string, unknown>) =>
  emitTo(label, BRIDGE_RESPONSE_EVENT, { __kovaNuboBridge: true, ...message }).catch((error: unknown) =>
    console.warn(TAG, 'error answer child webview', error));
const respond = (label: string, callbackId: string, response: unknown) => toChild(label, { type: 'response', callbackId, response });

/** Answers the bridge requests of the child webview `label` with the bridge's router of the moment; the
 * returned function stops it. */
function startChildBridge(label: string, bridge: Answering): Promise<UnlistenFn> {
  let inFlight = 0;
  return listen<StampedRequest>(BRIDGE_REQUEST_EVENT, ({ payload }) => {
    if (!payload || payload.label !== label) return;
    const message = payload.request as Record<string, unknown> | null;
    if (!message || typeof message !== 'object' || message.__kovaNuboBridge !== true || message.type !== 'request') return;
    const request = readBridgeRequest(message);
    if (!request || !request.callbackId || !request.method) {
      const method = typeof message.method === 'string' ? message.method : '';
      const callbackId = typeof message.callbackId === 'string' ? message.callbackId : '';
      void respond(label, callbackId, { code: 'Nubo.NotSupport', msg: method ? `Unsupported method: ${method}` : 'Invalid request' } satisfies NuboResult);
      return;
    }
    if (inFlight >= MAX_IN_FLIGHT) return void respond(label, request.callbackId, { code: 'Nubo.RequestFailed', msg: 'too many requests' } satisfies NuboResult);
    inFlight += 1;
    if (request.method === 'init') bridge.started = true;
    void answerBridgeRequest(bridge.router, request).then((response) => {
      inFlight -= 1;
      void respond(label, request.callbackId, response);
    });
  });
}

export interface ChildWebviewMount {
  label: string;
  url: string;
  bounds: ChildWebviewBounds;
  router: ChildWebviewRouter;
  /** The screen's name for the page (the room and message it was opened for), beside its address. */
  page?: string;
}

export const nuboChildWebviewManager = {
  /** Shows the child webview `label` at `bounds`: the one that exists, or a new one showing `url`. */
  mount({ label, url, bounds, router, page: name = '' }: ChildWebviewMount): Promise<void> {
    if (!hasNativeBridge()) return Promise.resolve();
    parked.delete(label);
    const page = `${url}\n${name}`;
    return inOrder(async (): Promise<void> => {
      // The bridge listens before the page loads: a mini-app asks for its init as soon as it starts.
      let bridge = bridges.get(label);
      if (bridge) {
        bridge.answering.router = router;
        if (bridge.answering.started) router.resumeInit();
      } else {
        const answering = { router, started: false };
        bridge = { answering, stop: startChildBridge(label, answering) };
        bridges.set(label, bridge);
      }
      await bridge.stop;
      let existing = (await invoke<string[]>('plugin:webview|get_all_webviews')).includes(label);
      try {
        // A parked child webview of another page is not the one asked for now.
        if (existing && pages.get(label) !== page) {
          await invoke('plugin:webview|webview_close', { label });
          existing = false;
        }
        if (!existing) {
          await invoke('plugin:webview|create_webview', { label, url, ...bounds, focus: true });
          pages.set(label, page);
          await invoke('plugin:webview|set_webview_auto_resize', { label, value: false });
        } else {
          await setBounds(label, bounds);
        }
        await invoke('plugin:webview|webview_show', { label });
        await invoke('plugin:webview|set_webview_focus', { label });
      } catch (error) {
        bridges.delete(label);
        await bridge.stop.then((stop) => stop()).catch(() => undefined);
        throw error;
      }
    });
  },
  updateBounds(label: string, bounds: ChildWebviewBounds): Promise<void> {
    if (!hasNativeBridge()) return Promise.resolve();
    return inOrder(() => setBounds(label, bounds)).catch((error: unknown) => console.warn(TAG, 'error update child webview bounds', error));
  },
  hide(label: string): Promise<void> {
    if (!hasNativeBridge()) return Promise.resolve();
    return inOrder(() => invoke<void>('plugin:webview|webview_hide', { label })).catch((error: unknown) => console.warn(TAG, 'error hide child webview', error));
  },
  show(label: string): Promise<void> {
    if (!hasNativeBridge()) return Promise.resolve();
    return inOrder(() => invoke<void>('plugin:webview|webview_show', { label })).catch((error: unknown) => console.warn(TAG, 'error show child webview', error));
  },
  /** Emits a host event (`closeNubo`) to the mini-app in the child webview `label`. */
  emit(label: string, eventName: string, payload: unknown): Promise<void> {
    if (!hasNativeBridge()) return Promise.resolve();
    return toChild(label, { type: 'event', eventName, payload });
  },
  /** Hidden, and out of the window's way as well (a hidden view may still take the keyboard or pointer). */
  stepAside(label: string): Promise<void> {
    return nuboChildWebviewManager.hide(label).then(() => nuboChildWebviewManager.updateBounds(label, FAR_AWAY));
  },
  /** Steps it aside with its page and bridge kept for the next mount of the label. */
  park(label: string): Promise<void> {
    if (!hasNativeBridge()) return Promise.resolve();
    parked.add(label);
    return nuboChildWebviewManager.stepAside(label);
  },
  /** Closes it when it is parked (not shown again since). */
  closeParked(label: string): Promise<void> {
    return parked.has(label) ? nuboChildWebviewManager.unmount(label) : Promise.resolve();
  },
  /** Stops answering it and closes it (its web process ends). */
  unmount(label: string): Promise<void> {
    if (!hasNativeBridge()) return Promise.resolve();
    const bridge = bridges.get(label);
    bridges.delete(label);
    parked.delete(label);
    return inOrder(async () => {
      if (bridge) await bridge.stop.then((stop) => stop()).catch(() => undefined);
      pages.delete(label);
      await invoke('plugin:webview|webview_close', { label });
    }).catch((error: unknown) => console.warn(TAG, 'error close child webview', error));
  },
};
