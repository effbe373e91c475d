// What the page draws over a child webview's place. A child webview is a native view above the whole page,
// so a dialog, the team panel, a menu, a pop-over, a tooltip or a toast drawn over its place would end up
// under it. Everything that floats over the page is portalled to the document's body (see ui/layers.ts),
// so one rule serves them all: a child webview steps aside while anything portalled above its own layer
// lies over its box. The page's roots are watched for changes and each change is announced once per frame.
import { create } from 'zustand';
import type { ChildWebviewBounds } from './child-webview-label';

interface OverlayState {
  /** Counts changes of what floats over the page. */
  version: number;
}

export const usePageOverlays = create<OverlayState>(() => ({ version: 0 }));

const area = (box: DOMRect) => box.width > 0 && box.height > 0;

export function boxesOverlap(a: ChildWebviewBounds, b: ChildWebviewBounds): boolean {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

/** The boxes an element shows: its own when it has an area and is visible, else its children's (a portal's
 * wrapper or a toast list has no box of its own). */
function shownBoxes(element: Element, depth = 0): ChildWebviewBounds[] {
  const style = getComputedStyle(element);
  if (style.display === 'none' || style.visibility === 'hidden') return [];
  const box = element.getBoundingClientRect();
  if (area(box)) return [{ x: box.left, y: box.top, width: box.width, height: box.height }];
  if (depth >= 4) return [];
  return [...element.children].flatMap((child) => shownBoxes(child, depth + 1));
}

/** The stacking level of a root of the body: the first z-index on the way down its first children (a portal's
 * wrapper or a toast list sets none of its own). */
function level(root: Element): number {
  let element: Element | null = root;
  for (let depth = 0; element && depth < 4; depth++, element = element.firstElementChild) {
    const z = Number.parseInt(getComputedStyle(element).zIndex, 10);
    if (Number.isFinite(z)) return z;
  }
  return 0;
}

const rootOf = (element: Element): Element | null => {
  let at: Element | null = element;
  while (at && at.parentElement !== document.body) at = at.parentElement;
  return at;
};

/** Whether something portalled above the layer that holds `element` lies over `box`. */
export function overlayOver(element: Element, box: ChildWebviewBounds): boolean {
  const own = rootOf(element);
  if (!own) return false;
  const ownLevel = level(own);
  for (const root of document.body.children) {
    if (root === own || root instanceof HTMLScriptElement) continue;
    const above = level(root) - ownLevel || (own.compareDocumentPosition(root) & Node.DOCUMENT_POSITION_FOLLOWING ? 1 : -1);
    if (above > 0 && shownBoxes(root).some((shown) => boxesOverlap(shown, box))) return true;
  }
  return false;
}

/** The element of the page's own document that holds the workspace. */
const APP_ROOT_ID = 'root';

let watchers = 0;
let stopWatching: (() => void) | null = null;

function startWatching(): () => void {
  let frame = 0;
  const announce = () => {
    if (frame) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      usePageOverlays.setState((state) => ({ version: state.version + 1 }));
    });
  };
  // Inside the floating roots anything may move or change (a pop-over placed, a toast added); the page's own
  // root and the roots that hold child webviews are left alone: their changes float over nothing.
  const inner = new MutationObserver(announce);
  const watchRoots = () => {
    inner.disconnect();
    for (const root of document.body.children)
      if (root.id !== APP_ROOT_ID && !root.querySelector('.nubo-child-webview-host') && !(root instanceof HTMLScriptElement))
        inner.observe(root, { subtree: true, childList: true, attributes: true });
  };
  const outer = new MutationObserver(() => {
    watchRoots();
    announce();
  });
  outer.observe(document.body, { childList: true });
  watchRoots();
  return () => {
    outer.disconnect();
    inner.disconnect();
    if (frame) cancelAnimationFrame(frame);
  };
}

/** Keeps the page's floating roots watched while any child webview is shown; the returned function stops it. */
export function watchPageOverlays(): () => void {
  watchers += 1;
  if (watchers === 1) stopWatching = startWatching();
  return () => {
    watchers -= 1;
    if (watchers === 0) {
      stopWatching?.();
      stopWatching = null;
    }
  };
}
