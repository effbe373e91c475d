// Writes the database refused because the disk is full are kept, in their order, and run again once there is
// space: nothing that arrived meanwhile is lost while the program runs. The screens hear once per episode that
// the disk is full, and when the kept writes went in, so what never reached a write is read again from the backend.

export const DISK_FULL_EVENT = 'kova:disk-full';
const RETRY_MS = 5000;
// SQLite's text for SQLITE_FULL; the system's for ENOSPC and EDQUOT; the shell's for a database it could not open.
const FULL = /database or disk is full|no space left on device|disk quota exceeded|磁盘空间已满/i;

/** Whether a failed database call failed because the disk is full. */
export function isDiskFull(error: unknown): boolean {
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return FULL.test(text);
}

export interface DiskFullDeps {
  /** The disk was found full (once, until the kept writes went in). */
  onFull(): void;
  /** Every kept write went in. */
  onBack(): void;
  retryMs?: number;
}

/** Keeps refused writes and runs them again, oldest first, every few seconds until each goes in. */
export function createDiskFullRetry(deps: DiskFullDeps) {
  const kept: Array<() => Promise<unknown>> = [];
  let timer: ReturnType<typeof setTimeout> | null = null;

  async function drain(): Promise<void> {
    timer = null;
    while (kept.length > 0) {
      try {
        await kept[0]!();
      } catch (error) {
        if (isDiskFull(error)) {
          timer = setTimeout(() => void drain(), deps.retryMs ?? RETRY_MS);
          return;
        }
        // Refused for another reason now: running it again would not help.
        console.error('[DB]', '[write-dropped-after-disk-full]', error);
      }
      kept.shift();
    }
    console.info('[DB] disk space back: the kept writes went in');
    deps.onBack();
  }

  return {
    keep(run: () => Promise<unknown>): void {
      if (kept.length === 0) deps.onFull();
      kept.push(run);
      timer ??= setTimeout(() => void drain(), deps.retryMs ?? RETRY_MS);
    },
    get pending(): number {
      return kept.length;
    },
  };
}
