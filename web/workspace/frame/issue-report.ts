// What an issue report sends besides the user's words: the desktop log as a text file.

export const ISSUE_CATEGORIES = ['room', 'contact', 'message', 'call', 'channel', 'other'] as const;
export type IssueCategory = (typeof ISSUE_CATEGORIES)[number];

/** The log never makes a report unbounded: only its newest part is attached. */
export const LOG_ATTACHMENT_MAX_CHARS = 1_000_000;

/** "desktop-log-" + the ISO time with ":" and "." as "-" + ".txt". */
export function logFileName(now: Date): string {
  return `desktop-log-${now.toISOString().replace(/[:.]/g, '-')}.txt`;
}

/** The log snapshot as an attachment; none for a blank snapshot. */
export function logAttachment(snapshot: string, now: Date): File | null {
  if (!snapshot.trim()) return null;
  const text = snapshot.length > LOG_ATTACHMENT_MAX_CHARS ? snapshot.slice(-LOG_ATTACHMENT_MAX_CHARS) : snapshot;
  return new File([text], logFileName(now), { type: 'text/plain' });
}
