import { afterEach, describe, expect, it, vi } from 'vitest';
import { MAX_IN_FLIGHT, startNuboFrameBridge } from './nubo-frame-bridge';

const ORIGIN = 'http://127.0.0.1:9';
const request = { __kovaNuboBridge: true, type: 'request', callbackId: 'cb-1', method: 'init', params: {} };

describe('the frame message bridge', () => {
  let stop = () => {};
  afterEach(() => stop());

  function setUp() {
    const frame = { postMessage: vi.fn() } as unknown as Window;
    const other = { postMessage: vi.fn() } as unknown as Window;
    const router = { request: vi.fn(async (method: string) => ({ code: 'Nubo.OK', method })) };
    stop = startNuboFrameBridge(window, frame, ORIGIN, router);
    const post = (data: unknown, origin: string, source: Window) => window.dispatchEvent(new MessageEvent('message', { data, origin, source: source as unknown as MessageEventSource }));
    return { frame, other, router, post };
  }

  it('answers a request of the frame from its origin, once, to that origin', async () => {
    const { frame, post } = setUp();
    post(request, ORIGIN, frame);
    await vi.waitFor(() => expect(frame.postMessage).toHaveBeenCalledTimes(1));
    expect(frame.postMessage).toHaveBeenCalledWith({ __kovaNuboBridge: true, type: 'response', callbackId: 'cb-1', response: { code: 'Nubo.OK', method: 'init' } }, ORIGIN);
  });

  it.each([
    ['another origin', 'http://evil.example', 'frame'],
    ['another window of the same origin', ORIGIN, 'other'],
  ])('ignores a request from %s', async (_name, origin, source) => {
    const { frame, other, router, post } = setUp();
    post(request, origin, source === 'frame' ? frame : other);
    post({ ...request, __kovaNuboBridge: false }, ORIGIN, frame);
    post({ ...request, callbackId: 7 }, ORIGIN, frame);
    await new Promise((r) => setTimeout(r, 10));
    expect(router.request).not.toHaveBeenCalled();
  });

  it('turns a thrown error into a failed result', async () => {
    const { frame, router, post } = setUp();
    router.request.mockRejectedValueOnce(new Error('boom'));
    post(request, ORIGIN, frame);
    await vi.waitFor(() => expect(frame.postMessage).toHaveBeenCalled());
    expect(frame.postMessage).toHaveBeenCalledWith(expect.objectContaining({ response: { code: 'Nubo.RequestFailed', msg: 'boom' } }), ORIGIN);
  });

  it('refuses requests beyond the bound while slow ones wait, and takes new ones once they are answered', async () => {
    const { frame, router, post } = setUp();
    let release = () => {};
    const slow = new Promise<{ code: string; method: string }>((resolve) => (release = () => resolve({ code: 'Nubo.OK', method: 'slow' })));
    router.request.mockImplementation(() => slow);
    for (let i = 0; i < 10_000; i += 1) post({ ...request, callbackId: `cb-${i}` }, ORIGIN, frame);
    expect(router.request).toHaveBeenCalledTimes(MAX_IN_FLIGHT);
    const refused = vi.mocked(frame.postMessage).mock.calls.filter(([m]) => (m as { response: { msg?: string } }).response.msg === 'too many requests');
    expect(refused).toHaveLength(10_000 - MAX_IN_FLIGHT);
    release();
    await vi.waitFor(() => expect(frame.postMessage).toHaveBeenCalledTimes(10_000));
    router.request.mockImplementation(async (method: string) => ({ code: 'Nubo.OK', method }));
    post({ ...request, callbackId: 'after' }, ORIGIN, frame);
    await vi.waitFor(() => expect(frame.postMessage).toHaveBeenLastCalledWith(expect.objectContaining({ callbackId: 'after', response: { code: 'Nubo.OK', method: 'init' } }), ORIGIN));
  });
});
