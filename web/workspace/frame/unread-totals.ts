// The account's unread totals read again from the backend: every team's count (the team panel), the
// sidebar's counts, and the total of the launcher badge, tray and widget. They change without a notice
// that carries them when a room is read, while the socket was down and on a team switch. Calls that come
// while a reading runs share one more reading after it, so the last state always wins. A new-message
// notice carries newer totals than a reading sent before it: a reading it overtakes is dropped and
// made again.
import { accountBadgeUnread } from '@/desktop';
import { readNotOvertaken } from './overtaken';
import { refreshTeamPanel } from './team-panel';

let running: Promise<void> | null = null;
let again = false;

export function readUnreadTotalsAgain(): Promise<void> {
  if (running) {
    again = true;
    return running;
  }
  running = (async () => {
    do {
      again = false;
      await readNotOvertaken(() => accountBadgeUnread.noticeCount(), refreshTeamPanel);
    } while (again);
  })().finally(() => {
    running = null;
  });
  return running;
}
