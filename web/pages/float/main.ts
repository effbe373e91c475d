// The floating widget: a round logo with the unread badge. A short click toggles the main window,
// dragging moves the widget (the window manager does the moving), and the secondary button opens
// a small menu that hides it. The saved position comes back, kept on screen, when the page loads.
import { currentWindow, hasNativeBridge, invoke, listen, type ShapePart } from '@/framework';
import { badgeText, normalizeUnread } from '@/desktop/unread/unread-rules';
import { clampIntoWorkArea, readFloatPosition, scalePoint } from '@/desktop/widget/widget-position';

const POSITION_KEY = 'kova_float_pos';
const CLICK_MS = 300;

const button = document.getElementById('float-container') as HTMLButtonElement;
const badge = document.getElementById('float-badge') as HTMLSpanElement;
const overlay = document.getElementById('context-overlay') as HTMLDivElement;
const menu = overlay.querySelector('.context-menu') as HTMLDivElement;

const native = hasNativeBridge();
if (!native) console.error('[FloatWidget] the desktop framework object is missing from the page; native calls are skipped');

function nativeCall(command: string, failure: string): Promise<unknown> {
  if (!native) return Promise.resolve(undefined);
  return invoke(command).catch((error: unknown) => console.error(failure, error));
}

// Without a compositing manager the transparent corners would show black, so the window keeps
// only what is drawn: the round button, the badge while it shows, the menu while it is open.
function partOf(element: Element, radius: number): ShapePart {
  const r = element.getBoundingClientRect();
  const x = Math.max(0, Math.floor(r.left));
  const y = Math.max(0, Math.floor(r.top));
  return { x, y, width: Math.ceil(r.right) - x, height: Math.ceil(r.bottom) - y, radius };
}

function updateShape(): void {
  if (!native) return;
  const parts = [partOf(button, button.offsetWidth / 2)];
  if (!badge.classList.contains('hidden')) parts.push(partOf(badge, 8));
  if (overlay.classList.contains('visible')) parts.push(partOf(menu, 10));
  currentWindow.setShape(parts).catch((error: unknown) => console.error('Shape error:', error));
}

function showCount(payload: unknown): void {
  const text = badgeText(normalizeUnread(payload));
  badge.textContent = text || '0';
  badge.classList.toggle('hidden', text === '');
  updateShape();
}

async function savePosition(): Promise<void> {
  try {
    const [position, scale] = await Promise.all([currentWindow.outerPosition(), currentWindow.scaleFactor()]);
    localStorage.setItem(POSITION_KEY, JSON.stringify(scalePoint(position, scale)));
  } catch (error) {
    console.error('Save position error:', error);
  }
}

async function restorePosition(): Promise<void> {
  const saved = readFloatPosition(localStorage.getItem(POSITION_KEY));
  if (!saved) return;
  try {
    const [scale, size, monitor] = await Promise.all([
      currentWindow.scaleFactor(),
      currentWindow.outerSize(),
      currentWindow.currentMonitor().catch(() => null),
    ]);
    const point = clampIntoWorkArea(scalePoint(saved, 1 / scale), size, monitor?.workArea ?? null);
    await currentWindow.setPosition({ x: Math.round(point.x), y: Math.round(point.y) });
  } catch (error) {
    console.error('Restore position error:', error);
  }
}

// The press being followed: its time and place, and whether it turned into a drag.
let press: { at: number; x: number; y: number; dragging: boolean } | null = null;

function setOverlay(visible: boolean): void {
  overlay.classList.toggle('visible', visible);
  updateShape();
}

document.addEventListener('contextmenu', (event) => event.preventDefault());

button.addEventListener('mousedown', (event) => {
  if (event.button !== 0) return;
  press = { at: event.timeStamp, x: event.screenX, y: event.screenY, dragging: false };
});

window.addEventListener('mousemove', (event) => {
  if (!press || press.dragging || (event.screenX === press.x && event.screenY === press.y)) return;
  press.dragging = true;
  // The command answers once the window manager's move is over; the page may never see the
  // release itself, so this is where the new place is recorded.
  if (!native) return;
  invoke('start_widget_drag')
    .then(() => {
      press = null;
      return savePosition();
    })
    .catch((error: unknown) => console.error('Drag error:', error));
});

window.addEventListener('mouseup', (event) => {
  if (event.button !== 0 || !press) return;
  const click = !press.dragging && event.timeStamp - press.at < CLICK_MS;
  if (!press.dragging) press = null;
  if (click) void nativeCall('toggle_main_window', 'Toggle error:');
});

button.addEventListener('contextmenu', () => {
  press = null;
  setOverlay(true);
});

overlay.addEventListener('mousedown', (event) => {
  if (event.target === overlay) setOverlay(false);
});
document.getElementById('menu-cancel')!.addEventListener('click', () => setOverlay(false));
document.getElementById('menu-hide')!.addEventListener('click', () => {
  setOverlay(false);
  void nativeCall('hide_widget_window', 'Hide widget error:');
});

if (native) {
  void restorePosition();
  listen<unknown>('update-unread-count', ({ payload }) => showCount(payload)).catch((error: unknown) =>
    console.error('Listen error:', error),
  );
  updateShape();
}
