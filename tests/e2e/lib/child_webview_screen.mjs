// Where a child webview is, as the shell places it and as the X server shows it: its mini-app page paints one
// colour, so the screen tells whether the page lies on its placeholder's box or something else shows there.
import { execFileSync } from 'node:child_process';
import { findWindow } from './x11.mjs';

const x = (tool, args) => execFileSync(tool, args, { stdio: ['ignore', 'pipe', 'ignore'] }).toString();

/** The colours the X server shows at these screen points, as RRGGBB. */
export function screenColours(points) {
  const file = `/tmp/kova-childview-screen-${process.pid}.png`;
  x('import', ['-window', 'root', file]);
  const format = points.map(([px, py]) => `%[hex:p{${px},${py}}]`).join(' ');
  return x('convert', [file, '-format', format, 'info:']).trim().split(' ').map((hex) => hex.slice(0, 6).toUpperCase());
}

/**
 * The child webview `label` laid over the placeholder `selector` of the main window's page (`page` runs page
 * code), its page painting `colour` (RRGGBB).
 */
export function childWebviewScreen({ shell, page, selector, label, colour }) {
  const box = () => page(`const r = document.querySelector(args[0]).getBoundingClientRect(); return { x: r.left, y: r.top, width: r.width, height: r.height };`, [selector]);
  const window = () => findWindow(shell.pid, 'KovaDesktop');
  /** Page pixels to screen pixels. */
  const toScreen = (px, py) => {
    const main = window();
    return [Math.round(main.x + px), Math.round(main.y + py)];
  };
  return {
    box,
    toScreen,
    /** The child webview lies exactly on the placeholder's box: the shell's allocation of it says so, and the
     * screen shows the mini-app's page inside the box and the workspace beside it. */
    async onBox() {
      const b = await box();
      const want = { x: Math.round(b.x), y: Math.round(b.y), width: Math.round(b.width), height: Math.round(b.height) };
      const at = (await shell.invoke('plugin:webview|webview_position', { label })).value;
      const size = (await shell.invoke('plugin:webview|webview_size', { label })).value;
      if (!at?.visible || at.x !== want.x || at.y !== want.y || size.width !== want.width || size.height !== want.height) return false;
      const main = window();
      const [left, top, right, bottom] = [main.x + want.x, main.y + want.y, main.x + want.x + want.width - 1, main.y + want.y + want.height - 1];
      const colours = screenColours([[right - 3, top + 3], [right - 3, bottom - 3], [left + 3, bottom - 3], [left - 4, (top + bottom) >> 1]]);
      return colours.slice(0, 3).every((c) => c === colour) && colours[3] !== colour;
    },
    /** Hidden by the shell, and its page nowhere on the placeholder's box. */
    async hidden() {
      const at = (await shell.invoke('plugin:webview|webview_position', { label })).value;
      if (at?.visible !== false) return false;
      const b = await box();
      const main = window();
      const [left, top, right, bottom] = [main.x + Math.round(b.x) + 4, main.y + Math.round(b.y) + 4, main.x + Math.round(b.x + b.width) - 4, main.y + Math.round(b.y + b.height) - 4];
      return screenColours([[left, top], [right, top], [left, bottom], [right, bottom]]).every((c) => c !== colour);
    },
  };
}
