// The desktop's own file dialog, driven the way a user would: the program's new window found with
// xdotool, its location entry opened with Ctrl+L and the path typed into it.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { waitFor } from './shell.mjs';

const xdotool = (...args) => execFileSync('xdotool', args, { stdio: ['ignore', 'pipe', 'ignore'] }).toString();

/**
 * A desktop without a list of recent files for `home`: once a file was picked, the dialog would open on
 * that list, where a typed path is not taken. Tests that pick more than once start the program on it.
 */
export function withoutRecentFiles(home) {
  const gtk = join(home.env.XDG_CONFIG_HOME, 'gtk-3.0');
  mkdirSync(gtk, { recursive: true });
  writeFileSync(join(gtk, 'settings.ini'), '[Settings]\ngtk-recent-files-enabled=false\n');
  return home;
}

/** The program's visible windows (X ids). */
export function windowsOf(pid) {
  try {
    return xdotool('search', '--all', '--onlyvisible', '--pid', String(pid), '--name', '.*').trim().split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

/**
 * Waits for a file dialog that `open()` makes the program show, and chooses `path` in it; resolves
 * once `answered()` says the page has the pick.
 */
export async function chooseInFileDialog(pid, open, path, answered) {
  const before = new Set(windowsOf(pid));
  await open();
  const dialog = await waitFor(() => windowsOf(pid).find((id) => !before.has(id)), 'the file dialog');
  xdotool('windowactivate', '--sync', dialog);
  // Keys go to the focused dialog (GTK ignores keys sent to a window): Ctrl+L opens its location entry.
  xdotool('key', '--clearmodifiers', 'ctrl+l');
  xdotool('type', '--clearmodifiers', '--delay', '20', path);
  // The entry may still be completing the folder when the first Return arrives and take it for itself: Return
  // again while the dialog is open, until the page has its answer.
  await waitFor(async () => {
    if (await answered()) return true;
    if (windowsOf(pid).includes(dialog)) xdotool('key', '--clearmodifiers', 'Return');
    return false;
  }, 'the pick to answer');
}
