// What the application shell asks the messages page to open, parsed from the page's query keys.
export type MessagesOpenRequest =
  | { kind: 'customer'; roomId: string; expandPanel: boolean }
  | { kind: 'self' }
  | { kind: 'tenant'; expandPanel: boolean; tab?: string }
  | { kind: 'home' };

/** The team home's page that a request for the team's home page opens on. */
export const TEAM_HOME_PAGE = 'settings';

export interface PendingSearchHit {
  roomId: string;
  messageId: string;
  sequence?: number | null;
  keyword?: string;
  token?: string | null;
}

/** The same hit twice in a row is opened once. */
export const searchHitKey = (hit: PendingSearchHit): string =>
  [hit.roomId, hit.messageId, hit.sequence ?? 'no-seq', hit.token || 'no-token'].join(':');
