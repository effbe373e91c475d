// Refreshers of a domain never run beside the synchronisation step of the same domain: both rewrite
// the same tables, and a full refresh that lands between a step's read of its cursor and its batch
// would be undone. Work on one domain queues behind the work before it; other domains run freely.

export type SyncDomain =
  | 'employees'
  | 'tasks'
  | 'todos'
  | 'crm'
  | 'tenantOverview'
  | 'serviceMembers'
  | 'chatRooms'
  | 'lineGroupRooms'
  | 'processCards';

const tails = new Map<SyncDomain, Promise<void>>();

export async function withDomainLock<T>(domain: SyncDomain, work: () => Promise<T>): Promise<T> {
  const before = tails.get(domain) ?? Promise.resolve();
  let release!: () => void;
  const done = new Promise<void>((resolve) => (release = resolve));
  const tail = before.then(() => done);
  tails.set(domain, tail);
  await before;
  try {
    return await work();
  } finally {
    release();
    if (tails.get(domain) === tail) tails.delete(domain);
  }
}

/** True while some work holds or waits for the domain. */
export function isDomainBusy(domain: SyncDomain): boolean {
  return tails.has(domain);
}
