// The message bridge between the workspace page and one mini-app frame: a request counts only when it comes
// from that frame's window and from the origin the mini-app is registered under; every other message (a
// sibling frame, another origin, the page itself) is ignored. Each request is answered once, to that window
// and origin only.
import type { NuboResult } from './nubo-result';

export interface NuboRouter {
  request(method: string, params?: unknown, callbackId?: string): Promise<unknown>;
}

interface BridgeRequest {
  __kovaNuboBridge: true;
  type: 'request';
  callbackId: string;
  method: string;
  params?: unknown;
}

/** A request message of the bridge script; anything else is none. */
export function readBridgeRequest(data: unknown): BridgeRequest | null {
  if (!data || typeof data !== 'object') return null;
  const message = data as Record<string, unknown>;
  if (message.__kovaNuboBridge !== true || message.type !== 'request') return null;
  if (typeof message.callbackId !== 'string' || typeof message.method !== 'string') return null;
  return message as unknown as BridgeRequest;
}

/** The router's answer, a thrown error turned into a failed result. */
export async function answerBridgeRequest(router: NuboRouter, request: BridgeRequest): Promise<unknown> {
  try {
    return await router.request(request.method, request.params, request.callbackId);
  } catch (error) {
    const msg = error instanceof Error ? error.message : String(error);
    return { code: 'Nubo.RequestFailed', msg } satisfies NuboResult;
  }
}

/** Requests of one frame waiting for their answers at once; more are refused until some are answered. */
export const MAX_IN_FLIGHT = 64;

/** Starts answering the frame; the returned function stops it. */
export function startNuboFrameBridge(host: Window, frame: Window, targetOrigin: string, router: NuboRouter): () => void {
  let inFlight = 0;
  const respond = (callbackId: string, response: unknown) => frame.postMessage({ __kovaNuboBridge: true, type: 'response', callbackId, response }, targetOrigin);
  const onMessage = (event: MessageEvent) => {
    if (event.source !== frame || event.origin !== targetOrigin) return;
    const request = readBridgeRequest(event.data);
    if (!request) return;
    // A flood of slow requests (sends into the room) is bounded: the page stays responsive and the room unspammed.
    if (inFlight >= MAX_IN_FLIGHT) return respond(request.callbackId, { code: 'Nubo.RequestFailed', msg: 'too many requests' } satisfies NuboResult);
    inFlight += 1;
    void answerBridgeRequest(router, request).then((response) => {
      inFlight -= 1;
      respond(request.callbackId, response);
    });
  };
  host.addEventListener('message', onMessage);
  return () => host.removeEventListener('message', onMessage);
}
