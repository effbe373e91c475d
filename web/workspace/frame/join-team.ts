// Joining a team by invitation code: what the user typed, and which text explains a refusal.

export type JoinErrorKind = 'alreadyJoined' | 'expired' | 'notFound' | 'permissionDenied' | 'invalid' | 'unknown';

const CLASSES: readonly [JoinErrorKind, readonly string[]][] = [
  ['alreadyJoined', ['already', '已加入', '已在']],
  ['expired', ['expired', 'expire', '過期', '失效']],
  ['notFound', ['not_found', 'not found', '不存在', '找不到']],
  ['permissionDenied', ['permission', 'forbidden', 'unauthorized', '無權']],
  ['invalid', ['invalid', '邀請碼錯誤', '無效']],
];

/** The kind of a refusal, from the error's code and message (the first class with a matching word). */
export function joinErrorKind(error: unknown): JoinErrorKind {
  const fields = typeof error === 'object' && error !== null ? (error as { code?: unknown; message?: unknown }) : { message: error };
  const text = [fields.code, fields.message].filter((v) => typeof v === 'string').join(' ').toLowerCase();
  return CLASSES.find(([, words]) => words.some((word) => text.includes(word)))?.[0] ?? 'unknown';
}

/** The team a join answer names, if any. */
export function joinedTeamId(result: unknown): string | null {
  if (typeof result !== 'object' || result === null) return null;
  const id = (result as { tenantId?: unknown }).tenantId;
  return typeof id === 'string' && id.trim() ? id.trim() : null;
}
