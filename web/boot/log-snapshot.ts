// The text the failure screen shows and the issue report attaches: recent page entries, then the
// end of the native log.

import type { LogEntry } from './console-mirror';
import type { NativeInvoke } from '@/shell/shell';

export const BACKEND_TAIL_LINES = 200;

export function formatEntries(entries: readonly LogEntry[]): string {
  return entries.map((e) => `${new Date(e.timestamp).toISOString()} [${e.level}] ${e.message}`).join('\n');
}

export async function readBackendTail(invoke: NativeInvoke): Promise<string> {
  try {
    return await invoke<string>('read_log_tail', { lines: BACKEND_TAIL_LINES });
  } catch (error) {
    return `讀取後端日誌失敗：${String(error)}`;
  }
}

export function assembleSnapshot(frontend: string, backend: string): string {
  const sections: string[] = [];
  if (frontend) sections.push(`=== Frontend Logs ===\n\n${frontend}`);
  if (backend) sections.push(`=== Backend Logs ===\n\n${backend}`);
  return sections.length ? sections.join('\n\n') : '暫無可用日誌。';
}
