// Opening a file or address with the system: the shell's opener (which accepts only web, mail
// and phone addresses and existing files), and outside the shell a new browsing context.
import { isDesktopShell } from '@/boot/shell';
import { invoke } from '@/framework';

export interface OpenResult {
  ok: boolean;
  error?: string;
}

export async function openPath(path: string): Promise<OpenResult> {
  if (!isDesktopShell()) return { ok: false, error: 'native bridge missing' };
  try {
    await invoke('open_path', { path });
    return { ok: true };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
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
