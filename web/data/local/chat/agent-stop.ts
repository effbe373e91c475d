// One service end, one line: the formal agent-stop line this client writes ("session-AgentStop-…") and
// the AgentStop event the backend sends for the same end are the same line when their texts match
// (without the trailing service duration) and their times are at most a minute apart.
import type { ChatMessage } from '../../records/types';
import { cardStatusOf, isFinalCardStatus } from './process-card';

const FORMAL_PREFIX = 'session-AgentStop-';
const WINDOW_MS = 60_000;

const isAgentStop = (m: ChatMessage) => m.event?.eventName === 'AgentStop';
export const isFormalAgentStop = (m: ChatMessage) => m.id.startsWith(FORMAL_PREFIX) && isAgentStop(m);

/** The line's text without " 服務時長 …". */
export const agentStopText = (m: ChatMessage): string => (m.event?.text || m.text || '').replace(/ 服務時長 .*$/s, '').trim();

/** True when `candidate` (an AgentStop event that is not itself formal) repeats a formal line among `stored`. */
export function duplicatesAgentStop(candidate: ChatMessage, stored: ChatMessage[]): boolean {
  if (!isAgentStop(candidate) || isFormalAgentStop(candidate)) return false;
  const text = agentStopText(candidate);
  return stored.some(
    (m) => m.roomId === candidate.roomId && isFormalAgentStop(m) && agentStopText(m) === text && Math.abs(m.createdAt - candidate.createdAt) <= WINDOW_MS,
  );
}

/** A backend copy that would reopen a card this device already saw finished. */
export function reopensFinishedCard(remote: ChatMessage, local: ChatMessage[]): boolean {
  const mine = local.find((m) => m.id === remote.id && m.roomId === remote.roomId);
  if (!mine) return false;
  const storedStatus = cardStatusOf(mine.structuredContent) ?? (isFinalCardStatus(mine.status) ? mine.status : undefined);
  return isFinalCardStatus(storedStatus) && cardStatusOf(remote.structuredContent) === 'Start';
}
