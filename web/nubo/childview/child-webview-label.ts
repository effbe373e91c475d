// The label of an item's child webview: every character the shell does not take in a label becomes "-".
export function nuboChildWebviewLabel(itemId: string): string {
  return `nubo-child-${itemId.replace(/[^A-Za-z0-9/_:-]/g, '-')}`;
}

export interface ChildWebviewBounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The element's box in the page's logical pixels; none while it has no width or height (not laid out, hidden). */
export function measureChildWebviewBox(element: Element): ChildWebviewBounds | null {
  const box = element.getBoundingClientRect();
  if (!(box.width > 0) || !(box.height > 0)) return null;
  return { x: box.left, y: box.top, width: box.width, height: box.height };
}
