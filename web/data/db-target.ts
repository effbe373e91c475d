// Which database file or image serves an account: one per account, one for "no account".

export interface DbTarget {
  accountId: string | null;
  dbName: string;
}

export const NO_ACCOUNT_TARGET: DbTarget = { accountId: null, dbName: 'kova' };

/** Trimmed id, or null when missing or blank. */
export function normaliseAccountId(accountId: string | null | undefined): string | null {
  const trimmed = typeof accountId === 'string' ? accountId.trim() : '';
  return trimmed === '' ? null : trimmed;
}

/** Every UTF-16 unit outside A-Z a-z 0-9 _ - becomes "_", so the id is safe as a file name. */
export function dbTargetFor(accountId: string | null | undefined): DbTarget {
  const id = normaliseAccountId(accountId);
  if (id === null) return NO_ACCOUNT_TARGET;
  const sanitised = id.replace(/[^A-Za-z0-9_-]/g, '_');
  return { accountId: sanitised, dbName: `kova-${sanitised}` };
}

/** The auth store's fields that name the signed-in account. */
export interface AuthAccountFields {
  authContext?: { account?: { id?: string | null } | null } | null;
  user?: { id?: string | null } | null;
}

/** The account of the auth context, else the user's id; trimmed; null when missing or blank. */
export function currentAccountOf(auth: AuthAccountFields): string | null {
  return normaliseAccountId(auth.authContext?.account?.id) ?? normaliseAccountId(auth.user?.id);
}
