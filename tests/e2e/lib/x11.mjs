// Reads the X11 windows of a process as the window manager sees them (xdotool, xwininfo, xprop).
import { execFileSync } from 'node:child_process';

function run(tool, args) {
  try {
    return execFileSync(tool, args, { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  } catch {
    return '';
  }
}

// Geometry and flags of the top-level window of `pid` whose title is exactly `title`, or null.
export function findWindow(pid, title) {
  const ids = run('xdotool', ['search', '--all', '--pid', String(pid), '--name', `^${title}$`]).trim().split('\n');
  const id = ids.find(Boolean);
  return id ? describeWindow(id) : null;
}

// Motif hints are flags, functions, decorations, …: the decorations flag (2) set with no decorations is a
// frameless window, whatever the functions say (a window that may not be closed sets them too).
function frameless(hints) {
  if (!hints) return false;
  const [flags, , decorations] = hints.split(',').map((v) => Number(v.trim()));
  return (flags & 2) !== 0 && decorations === 0;
}

export function describeWindow(id) {
  const info = run('xwininfo', ['-id', id]);
  const number = (label) => Number((info.match(new RegExp(`${label}:\\s+(-?\\d+)`)) ?? [])[1]);
  const props = run('xprop', ['-id', id, 'WM_NORMAL_HINTS', '_NET_WM_STATE', '_MOTIF_WM_HINTS']);
  const hint = (label) => {
    const m = props.match(new RegExp(`${label}: (\\d+) by (\\d+)`));
    return m ? { width: Number(m[1]), height: Number(m[2]) } : null;
  };
  const motif = props.match(/_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)/);
  const state = (props.match(/_NET_WM_STATE\(ATOM\) = (.*)/) ?? [, ''])[1];
  return {
    id,
    x: number('Absolute upper-left X'),
    y: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
    viewable: /Map State: IsViewable/.test(info),
    minSize: hint('program specified minimum size'),
    maxSize: hint('program specified maximum size'),
    decorated: !frameless(motif?.[1]),
    above: state.includes('_NET_WM_STATE_ABOVE'),
    skipTaskbar: state.includes('_NET_WM_STATE_SKIP_TASKBAR'),
  };
}

// Asks the window manager to close the window, as its close button does.
export function requestClose(id) {
  run('xdotool', ['windowactivate', '--sync', id]);
  run('xdotool', ['key', '--clearmodifiers', 'alt+F4']);
}

// What the X server shows of the window (PNG bytes): the page as it reached the screen.
export function captureWindow(id) {
  return execFileSync('import', ['-window', id, 'png:-'], { stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 64 << 20 });
}

// Override-redirect windows on screen (the window manager never frames them) of the window type `type`.
function openOverrideWindows(type) {
  return run('xwininfo', ['-root', '-children'])
    .split('\n')
    .map((line) => line.match(/^\s+(0x[0-9a-f]+) /)?.[1])
    .filter(Boolean)
    .filter((id) => {
      const info = run('xwininfo', ['-id', id]);
      return /Override Redirect State: yes/.test(info) && /IsViewable/.test(info) && run('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE']).includes(`_NET_WM_WINDOW_TYPE_${type}`);
    });
}

// The pop-up menus on screen (the engine's own context menu).
export const openPopupMenus = () => openOverrideWindows('POPUP_MENU');

// The choice lists of selects on screen, which the engine opens as combo pop-ups.
export const openChoiceLists = () => openOverrideWindows('COMBO');
