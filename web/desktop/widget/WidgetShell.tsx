// The widget as a route of the workspace page, for when that page runs in the widget window: the
// logo with the unread badge, dragged with the pointer, a click toggles the main window.
import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { X } from 'lucide-react';
import logo from '@/assets/logo/kova-mark.svg';
import { currentWindow, listen, type Monitor, type Position, type Size } from '@/framework';
import { badgeText, normalizeUnread } from '../unread/unread-rules';
import { DesktopWindowBridge, isDesktopShell } from '@/shell/window-bridge';
import { initWidgetPersistence } from './widget-persistence';
import { clampIntoWorkArea, scaleRect } from './widget-position';

const TAG = '[Widget]';
const MOVE_THRESHOLD = 3; // logical pixels

interface Gesture {
  pointerId: number;
  start: Position;
  origin: Position; // physical
  scale: number;
  size: Size; // physical
  monitor: Monitor | null;
  moved: boolean;
}

function useTransparentPage(): void {
  useEffect(() => {
    const html = document.documentElement.style.background;
    const body = document.body.style.background;
    document.documentElement.style.background = 'transparent';
    document.body.style.background = 'transparent';
    return () => {
      document.documentElement.style.background = html;
      document.body.style.background = body;
    };
  }, []);
}

function useUnreadCount(): number {
  const [count, setCount] = useState(0);
  useEffect(() => {
    if (!isDesktopShell()) return;
    let stop: (() => Promise<void>) | null = null;
    let live = true;
    listen<unknown>('update-unread-count', ({ payload }) => setCount(normalizeUnread(payload)))
      .then((unlisten) => (live ? (stop = unlisten) : void unlisten()))
      .catch((error: unknown) => console.error(TAG, 'error bindUnreadCountListener', error));
    return () => {
      live = false;
      void stop?.();
    };
  }, []);
  return count;
}

export function WidgetShell() {
  const { t } = useTranslation('widget');
  const count = useUnreadCount();
  const gesture = useRef<Gesture | null>(null);
  useTransparentPage();

  useEffect(() => {
    if (!isDesktopShell()) return;
    let stop: (() => void) | null = null;
    let live = true;
    void initWidgetPersistence().then((cancel) => (live ? (stop = cancel) : cancel()));
    return () => {
      live = false;
      stop?.();
    };
  }, []);

  const onPointerDown = async (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || !isDesktopShell()) return;
    const target = event.currentTarget;
    const pointerId = event.pointerId;
    const start = { x: event.screenX, y: event.screenY };
    target.setPointerCapture(pointerId);
    const [position, scale, monitor, size] = await Promise.all([
      currentWindow.outerPosition(),
      currentWindow.scaleFactor(),
      currentWindow.currentMonitor().catch(() => null),
      currentWindow.outerSize(),
    ]);
    gesture.current = {
      pointerId,
      start,
      origin: { x: position.x * scale, y: position.y * scale },
      scale,
      size: { width: size.width * scale, height: size.height * scale },
      monitor,
      moved: false,
    };
  };

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const g = gesture.current;
    if (!g || g.pointerId !== event.pointerId) return;
    const dx = (event.screenX - g.start.x) * g.scale;
    const dy = (event.screenY - g.start.y) * g.scale;
    if (!g.moved && Math.hypot(dx, dy) < MOVE_THRESHOLD * g.scale) return;
    g.moved = true;
    const workArea = g.monitor ? scaleRect(g.monitor.workArea, g.scale) : null;
    const next = clampIntoWorkArea({ x: g.origin.x + dx, y: g.origin.y + dy }, g.size, workArea);
    void currentWindow.setPosition({ x: Math.round(next.x / g.scale), y: Math.round(next.y / g.scale) });
  };

  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    const g = gesture.current;
    if (event.currentTarget.hasPointerCapture(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId);
    if (!g || g.pointerId !== event.pointerId) return;
    gesture.current = null;
    if (!g.moved) {
      DesktopWindowBridge.toggleMainWindow()
        .then((done) => done || console.error(TAG, 'error toggleMainWindow'))
        .catch((error: unknown) => console.error(TAG, 'error toggleMainWindow', error));
    }
  };

  const text = badgeText(count);
  return (
    <div className="widget-floating-shell flex h-screen w-screen items-center justify-center" data-testid="widget-shell">
      <div
        className="widget-floating-panel relative flex h-14 w-14 cursor-pointer items-center justify-center rounded-full transition-transform hover:scale-110 hover:shadow-[0_4px_16px_rgba(0,159,232,0.35)]"
        onPointerDown={(e) => void onPointerDown(e)}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
      >
        <img className="widget-floating-logo h-14 w-14 rounded-full" src={logo} alt="Kova logo" draggable={false} />
        {text && (
          <span className="widget-floating-unread-badge absolute -right-1 -top-1 min-w-4 rounded-full bg-[#ff4d4f] px-1 text-center text-[10px] font-bold leading-4 text-white">
            {text}
          </span>
        )}
        <button
          type="button"
          className="widget-floating-close-button absolute -left-1 -top-1 rounded-full bg-slate-700/70 p-0.5 text-white"
          aria-label={t('close')}
          onPointerDown={(e) => e.stopPropagation()}
          onClick={() =>
            void DesktopWindowBridge.hideWidget().then((done) => done || console.error(TAG, 'error hideWidgetWindow'))
          }
        >
          <X className="widget-floating-close-icon" size={10} />
        </button>
      </div>
    </div>
  );
}
