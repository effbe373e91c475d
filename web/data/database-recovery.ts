// The local database of the account was found damaged when it was opened: the shell moved it aside and
// made a fresh one (filled again by the next synchronisation). The screens tell the user once.
export interface DatabaseRecovery {
  movedTo: string;
  carried: number;
}

export const DATABASE_RECOVERED_EVENT = 'kova:database-recovered';

let pending: DatabaseRecovery | null = null;

/** Reads the answer of `db_init`; a recovery is kept for the screens and announced. */
export function noteDatabaseOpened(answer: unknown): void {
  const recovered = (answer as { recovered?: Partial<DatabaseRecovery> } | null)?.recovered;
  if (!recovered || typeof recovered.movedTo !== 'string') return;
  pending = { movedTo: recovered.movedTo, carried: typeof recovered.carried === 'number' ? recovered.carried : 0 };
  console.warn('[Database] damaged database replaced', pending);
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(DATABASE_RECOVERED_EVENT));
}

/** The recovery not yet told to the user, once. */
export function takeDatabaseRecovery(): DatabaseRecovery | null {
  const taken = pending;
  pending = null;
  return taken;
}
