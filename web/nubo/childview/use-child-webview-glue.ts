// Keeps a child webview on its placeholder element from the moment the element exists until it goes: mounted
// at the element's box, then moved with it whenever the page may have moved it (the element resized, the
// window resized or changed its scale, anything scrolled, a panel dragged), suspended while something floats over
// the page, hidden while the element has no box, and unmounted when it goes, unless its screen keeps it for
// later (an open tab not shown now, or its window off the screen with another view): then it is only parked.
import { useEffect, useRef, useState, type RefObject } from 'react';
import { measureChildWebviewBox } from './child-webview-label';
import { nuboChildWebviewManager as manager, type ChildWebviewRouter } from './child-webview-manager';
import { overlayOver, usePageOverlays, watchPageOverlays } from './page-overlays';

export type ChildWebviewStatus = { state: 'loading' } | { state: 'ready' } | { state: 'error'; message: string };

const LATE_SYNCS_MS = [0, 80, 180];

const suspend = (label: string) => void manager.stepAside(label);

interface Glue {
  element: RefObject<HTMLElement | null>;
  label: string;
  url: string;
  router: ChildWebviewRouter;
  parking?: ChildWebviewParking;
}

/** A screen that shows the page again after its place went (an open tab not shown now, a window off the screen). */
export interface ChildWebviewParking {
  /** The screen's name for the page: a parked child webview is shown again only for the same one. */
  page: string;
  /** Asked when the place goes: whether the screen will show this page again (it is parked then, not closed). */
  keep(): boolean;
}

export function useChildWebviewGlue({ element, label, url, router, parking }: Glue): ChildWebviewStatus {
  const [status, setStatus] = useState<ChildWebviewStatus>({ state: 'loading' });
  const mounted = useRef(false);
  // Held back: something the page draws lies over the element.
  const held = useRef(false);
  const overlays = usePageOverlays((s) => s.version);
  useEffect(() => watchPageOverlays(), []);
  // The last placement told to the shell: shown or not, and where.
  const shown = useRef(true);
  const keep = useRef(parking?.keep);
  keep.current = parking?.keep;
  const page = parking?.page;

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
      manager.mount({ label, url, bounds: box, router, page }).then(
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
      void (keep.current?.() ? manager.park(label) : manager.unmount(label));
    };
  }, [element, label, url, router, page]);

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
