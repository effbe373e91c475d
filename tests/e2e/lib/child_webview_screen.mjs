// Where a child webview is, as the shell places it and as the X server shows it: its mini-app page paints one
// colour, so the screen tells whether the page lies on its placeholder's box or something else shows there.
// Also what the child-webview tests set up alike: a catalogue of loopback mini-apps answered by the
// development backend, a shell signed in with a service room's window open, and the app opened from its header.
import { execFileSync } from 'node:child_process';
import { startChatShell } from './chat_shell.mjs';
import { control } from './dev_backend.mjs';
import { waitFor } from './shell.mjs';
import { findWindow } from './x11.mjs';

export const TENANT = 'tenant-demo-1';
export const ROOM = 'room-svc-1';
/** The loopback mini-app page's background. */
export const YELLOW = 'FDE68A';

export const childLabel = (id) => `nubo-child-${id}`;
export const childHost = (id) => `[data-testid="nubo-child-webview-host"][data-app-id="${id}"]`;

/** A catalogue entry as the backend's mini-app list gives it: a room app of the header for service rooms. */
export const catalogueItem = (id, url, extra = {}) => ({
  id, tenantId: TENANT, name: id, displayName: id, description: '', endPointUrl: url, supportDevice: 'Desktop', displayType: 'room',
  displayLocation: 'Toolbar', roomType: ['Services'], serviceNumberIds: [], extraId: '', extraKey: '', pictureId: '', pictureUrl: '', popupSize: null,
  createTime: 1, updateTime: 1, ...extra,
});

/** Loopback page code: waits until the SDK has its init answer. */
export const SDK_STARTED = 'for (let i = 0; i < 100 && !NuboJS._initSuccessed; i++) await new Promise((r) => setTimeout(r, 100));';

/** A shell signed in with the catalogue `items` (through the catalogue query itself), the room's window open. */
export async function startCatalogueRoom(items) {
  const chat = await startChatShell({ keyring: true, prepare: () => control('answer', { operationName: 'NuboListOne', answer: { success: true, msg: '', data: items } }) });
  await chat.openWindow(ROOM);
  const inWindow = (selector) => `${chat.windowOf(ROOM)} ${selector}`;
  return {
    ...chat,
    inWindow,
    /** Opens the app with the mouse from the header, until its tab shows. */
    async openFromHeader(id) {
      const button = inWindow(`[data-testid="chat-window-mini-app"][data-app-id="${id}"]`);
      await waitFor(() => chat.has(button), `${id}'s button`);
      await chat.shell.session.click(button);
      await waitFor(() => chat.has(inWindow(`[data-testid="right-panel"][data-active-tab="app:${id}"]`)), `${id}'s tab`);
    },
    /** The labels of the child webviews the shell holds. */
    children: async () => (await chat.shell.invoke('plugin:webview|get_all_webviews', {})).value,
  };
}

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
