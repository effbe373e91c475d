// For benchmarks of the synchronisation: the rows it wrote and how long the event loop was blocked at most
// while it ran. Page-safe: used in node and inside the shell's page alike.
import type { DbClient } from '@/transport/db-client';

const COUNTED = ['tasks', 'task_members', 'todos', 'clients', 'customers', 'contacts', 'labels', 'contact_labels', 'tenant_employees', 'user_config'];

export async function countSyncedRows(db: DbClient): Promise<number> {
  let total = 0;
  for (const table of COUNTED) total += (await db.queryOne<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))?.n ?? 0;
  return total;
}

/** Wall time of `work`, and the longest gap between 5 ms timer ticks meanwhile: the longest the loop was busy. */
export async function timedWithLongestBlock(work: () => Promise<void>): Promise<{ wallMs: number; longestBlockMs: number }> {
  let last = performance.now();
  let longest = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last - 5);
    last = now;
  }, 5);
  const start = performance.now();
  try {
    await work();
  } finally {
    clearInterval(timer);
  }
  return { wallMs: performance.now() - start, longestBlockMs: Math.max(0, longest) };
}
