// Keeps a child webview on its placeholder element from the moment the element exists until it goes: mounted
// at the element's box, then moved with it whenever the page may have moved it (the element resized, the
// window resized or changed its scale, anything scrolled, a panel dragged), suspended while something floats over
// the page, hidden while the element has no box (its tab or route not shown), and
// unmounted when it goes.
import { useEffect, useRef, useState, type RefObject } from 'react';
import type { NuboRouter } from '../host/nubo-frame-bridge';
import { measureChildWebviewBox } from './child-webview-label';
import { nuboChildWebviewManager as manager } from './child-webview-manager';
import { overlayOver, usePageOverlays, watchPageOverlays } from './page-overlays';

export type ChildWebviewStatus = { state: 'loading' } | { state: 'ready' } | { state: 'error'; message: string };

const FAR_AWAY = { x: -20000, y: -20000, width: 1, height: 1 };
const LATE_SYNCS_MS = [0, 80, 180];

/** Hidden, and out of the window's way as well. */
const suspend = (label: string) => void manager.hide(label).then(() => manager.updateBounds(label, FAR_AWAY));

interface Glue {
  element: RefObject<HTMLElement | null>;
  label: string;
  url: string;
  router: NuboRouter;
}

export function useChildWebviewGlue({ element, label, url, router }: Glue): ChildWebviewStatus {
  const [status, setStatus] = useState<ChildWebviewStatus>({ state: 'loading' });
  const mounted = useRef(false);
  // Held back: something the page draws lies over the element.
  const held = useRef(false);
  const overlays = usePageOverlays((s) => s.version);
  useEffect(() => watchPageOverlays(), []);
  // The last placement told to the shell: shown or not, and where.
  const shown = useRef(true);

  useEffect(() => {
    const target = element.current;
    if (!target) return;
    let gone = false;
    let frame = 0;
    const timers: number[] = [];
    setStatus({ state: 'loading' });

    const sync = () => {
      frame = 0;
      if (gone || !mounted.current || held.current) return;
      const box = measureChildWebviewBox(target);
      if (!box) {
        if (shown.current) void manager.hide(label);
        shown.current = false;
        return;
      }
      void manager.updateBounds(label, box);
      if (!shown.current) void manager.show(label);
      shown.current = true;
    };
    const request = () => {
      if (frame) cancelAnimationFrame(frame);
      frame = requestAnimationFrame(sync);
    };
    const dragging = (event: PointerEvent) => {
      if (event.buttons) request();
    };

    const resize = new ResizeObserver(request);
    resize.observe(target);
    const scale = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    const viewport = window.visualViewport;
    const listeners: [EventTarget | null, string, (event: never) => void, boolean][] = [
      [window, 'resize', request, false],
      [window, 'scroll', request, true],
      [window, 'pointermove', dragging, true],
      [window, 'pointerup', request, true],
      [scale, 'change', request, false],
      [viewport, 'resize', request, false],
      [viewport, 'scroll', request, false],
    ];
    for (const [on, name, handler, capture] of listeners) on?.addEventListener(name, handler as EventListener, capture);

    const start = () => {
      const box = measureChildWebviewBox(target);
      if (!box) {
        timers.push(window.setTimeout(start, 100));
        return;
      }
      manager.mount({ label, url, bounds: box, router }).then(
        () => {
          if (gone) return;
          mounted.current = true;
          shown.current = true;
          setStatus({ state: 'ready' });
          if (held.current) {
            suspend(label);
            shown.current = false;
          }
          request();
          for (const ms of LATE_SYNCS_MS) timers.push(window.setTimeout(sync, ms));
        },
        (error: unknown) => {
          console.warn('[NUBO]', 'error mount child webview', error);
          if (!gone) setStatus({ state: 'error', message: error instanceof Error ? error.message : String(error) });
        },
      );
    };
    start();

    return () => {
      gone = true;
      if (frame) cancelAnimationFrame(frame);
      for (const timer of timers) clearTimeout(timer);
      resize.disconnect();
      for (const [on, name, handler, capture] of listeners) on?.removeEventListener(name, handler as EventListener, capture);
      mounted.current = false;
      void manager.unmount(label);
    };
  }, [element, label, url, router]);

  useEffect(() => {
    const target = element.current;
    const box = target && measureChildWebviewBox(target);
    const hold = Boolean(target && box && overlayOver(target, box));
    if (hold === held.current) return;
    held.current = hold;
    if (!mounted.current) return;
    if (hold) {
      suspend(label);
      shown.current = false;
      return;
    }
    if (!box) return;
    void manager.updateBounds(label, box).then(() => manager.show(label));
    shown.current = true;
  }, [overlays, element, label]);

  return status;
}
