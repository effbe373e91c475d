// What the administration pages read, held so a page chosen again shows the last answer at once while it reads
// again. Every key names the signed-in account (its ids), and everything held goes at sign-out: another account
// signed in on the same page never sees this one's answers, not even for a moment before its own read answers.
import { onSessionReset } from '@/auth/session-reset';
import type { AdminTeam } from './admin-team';

/** Who asks: the signed-in user's ids. */
export type AccountScope = Pick<AdminTeam, 'selfIds'>;

/** A key for something read by this account: its ids first, then what was read. */
export const accountKeyOf = (account: AccountScope, ...what: string[]) => [account.selfIds.join(','), ...what].join('\u0000');

const held = new Map<string, unknown>();

/** The last answer held under `key`, however old. */
export const heldAnswer = <T>(key: string): T | undefined => held.get(key) as T | undefined;

export function holdAnswer(key: string, answer: unknown): void {
  held.set(key, answer);
}

onSessionReset(() => held.clear());
