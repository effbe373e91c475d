// Opening a file or address with the system (the shell's opener accepts only web, mail and phone
// addresses and existing files; outside the shell a new browsing context) and sharing a text
// through the shell's clipboard.
import { isDesktopShell } from '@/shell/shell';
import { invoke } from '@/framework';

export interface OpenResult {
  ok: boolean;
  error?: string;
}

async function run(command: string, args: Record<string, unknown>): Promise<OpenResult> {
  if (!isDesktopShell()) return { ok: false, error: 'native bridge missing' };
  try {
    await invoke(command, args);
    return { ok: true };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
}

export function openPath(path: string): Promise<OpenResult> {
  return run('open_path', { path });
}

/** The shell's opener first; when it fails or there is no shell, a new browsing context without opener. */
export async function openExternally(url: string): Promise<OpenResult> {
  const native = await openPath(url);
  if (native.ok) return native;
  if (typeof window === 'undefined') return native;
  try {
    // With "noopener" the browser answers null even when it opened the page; only a throw is a failure.
    window.open(url, '_blank', 'noopener,noreferrer');
    return { ok: true };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
}

/** Puts a shared text on the system clipboard through the shell (title and text on two lines). */
export function shareText(title: string, text: string): Promise<OpenResult> {
  return run('share_text', { title, text });
}
