// The in-app widget's position: restored (kept on screen) when the page starts, then saved every
// second for the life of the page.
import { currentWindow } from '@/framework';
import { centreOfWorkArea, clampIntoWorkArea, readShellPosition, scalePoint, scaleRect } from './widget-position';

export const WIDGET_POSITION_KEY = 'kova_widget_pos';
const SAVE_EVERY_MS = 1000;

/** Places the window and starts the periodic save; answers the function that stops it. */
export async function initWidgetPersistence(): Promise<() => void> {
  try {
    const [scale, size, monitor] = await Promise.all([
      currentWindow.scaleFactor(),
      currentWindow.outerSize(),
      currentWindow.currentMonitor().catch(() => null),
    ]);
    // Stored positions are physical pixels; the window interface speaks logical ones.
    const physicalSize = { width: size.width * scale, height: size.height * scale };
    const workArea = monitor ? scaleRect(monitor.workArea, scale) : null;
    const saved = readShellPosition(localStorage.getItem(WIDGET_POSITION_KEY));
    const target =
      saved && Number.isFinite(saved.x) && Number.isFinite(saved.y)
        ? clampIntoWorkArea(saved, physicalSize, workArea)
        : centreOfWorkArea(physicalSize, workArea);
    const logical = scalePoint(target, 1 / scale);
    await currentWindow.setPosition({ x: Math.round(logical.x), y: Math.round(logical.y) });
  } catch (error) {
    console.error('[Widget] error initWidgetPersistence', error);
  }
  const timer = setInterval(() => {
    Promise.all([currentWindow.outerPosition(), currentWindow.scaleFactor()])
      .then(([position, scale]) => localStorage.setItem(WIDGET_POSITION_KEY, JSON.stringify(scalePoint(position, scale))))
      .catch((error: unknown) => console.error('[Widget] error initWidgetPersistence', error));
  }, SAVE_EVERY_MS);
  return () => clearInterval(timer);
}
