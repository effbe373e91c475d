// Memory of a program and every process below it (web, network processes), from /proc.
import { readFileSync, readdirSync } from 'node:fs';

function children(pid) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) out.push(Number(entry));
    } catch {
      // the process ended while we looked
    }
  }
  return out;
}

// USS (private pages), PSS and RSS in KiB of one process, from its smaps_rollup.
function memoryOf(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const field = (name) => Number((rollup.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm')) ?? [, 0])[1]);
  return { uss: field('Private_Clean') + field('Private_Dirty'), pss: field('Pss'), rss: field('Rss') };
}

function processName(pid) {
  return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
}

// The program and every process below it (web, network processes), each with its memory.
export function processTree(pid) {
  const rows = [];
  const visit = (p) => {
    try {
      rows.push({ pid: p, name: processName(p), ...memoryOf(p) });
    } catch {
      return;
    }
    for (const child of children(p)) visit(child);
  };
  visit(pid);
  return rows;
}

/** Sums of a process tree's rows, in KiB. */
export function treeTotals(rows) {
  return rows.reduce((t, r) => ({ uss: t.uss + r.uss, pss: t.pss + r.pss, rss: t.rss + r.rss }), { uss: 0, pss: 0, rss: 0 });
}
