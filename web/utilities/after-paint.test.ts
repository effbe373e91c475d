import { expect, test, vi } from 'vitest';
import { afterNextPaint } from './after-paint';

test('works asked for before a frame run after it, in the order asked, one failing work stopping none', async () => {
  const frames: FrameRequestCallback[] = [];
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
  const hidden = vi.spyOn(document, 'hidden', 'get').mockReturnValue(false);
  const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
  try {
    const ran: string[] = [];
    afterNextPaint(() => ran.push('a'));
    afterNextPaint(() => { throw new Error('b'); });
    afterNextPaint(() => ran.push('c'));
    await new Promise((done) => setTimeout(done, 10));
    expect(ran).toEqual([]);
    expect(frames).toHaveLength(1);
    frames[0]!(0);
    expect(ran).toEqual([]);
    await vi.waitFor(() => expect(ran).toEqual(['a', 'c']));
    expect(error).toHaveBeenCalledTimes(1);
    // A page that draws no frame still runs its works.
    afterNextPaint(() => ran.push('d'));
    await vi.waitFor(() => expect(ran).toEqual(['a', 'c', 'd']), { timeout: 5000 });
  } finally {
    hidden.mockRestore();
    error.mockRestore();
    vi.unstubAllGlobals();
  }
});
