// How a room's service state follows the events: a session notice, or an event line in a new message.
import { asObject, pick, str, timeOf, type Obj } from '@/utilities/json-values';

export interface RoomStatePatch {
  status?: string | null;
  sessionStatus?: string | null;
  sessionId?: string | null;
  sponsorId?: string | null;
  agentId?: string | null;
  agentName?: string | null;
  customerId?: string | null;
  serviceStartedAt?: number | null;
  isTransfer?: boolean | null;
  transferReason?: string | null;
}

const SERVING = new Set(['AgentActive', 'AgentStart', 'SessionMakeTransfer', 'SessionTransfer', 'TransferComplete']);
const STOPPED = new Set(['RobotStop', 'AgentStop', 'CustomerStop', 'Timeout', 'NoWorkTimeStop']);

const stopped = (sessionStatus: string): RoomStatePatch => ({ status: 'completed', sessionStatus, agentId: null, agentName: null, serviceStartedAt: null });
const robot = (): RoomStatePatch => ({ status: 'robot_serving', sessionStatus: 'RobotActive', agentId: null, agentName: null, serviceStartedAt: null });

/** Finds a person's name in the directory entries by any of their ids. */
export type NameLookup = (id: string | undefined) => string | undefined;

/** The state an event line of a new message sets (null for events that leave the state alone). */
export function stateFromMessageEvent(eventName: string | undefined, content: unknown, lookup: NameLookup, now = Date.now()): RoomStatePatch | null {
  if (!eventName) return null;
  const outer = asObject(content) ?? {};
  const inner = asObject(outer.content) ?? {};
  const sources: Obj[] = [inner, outer];
  if (['AgentStart', 'SessionMakeTransfer', 'SessionTransfer', 'TransferComplete'].includes(eventName)) {
    const agentId = pick(sources, ['agentId']);
    const agentName =
      pick(sources, ['acceptorName', 'agentName']) ?? lookup(pick(sources, ['acceptorId'])) ?? lookup(agentId) ?? lookup(pick(sources, ['senderId']));
    return {
      status: 'serving', sessionStatus: 'AgentActive', agentId: agentId ?? null, agentName: agentName ?? null,
      serviceStartedAt: timeOf(outer.sendTime) ?? now, sponsorId: null, isTransfer: false, transferReason: null,
    };
  }
  if (eventName === 'RobotActive') return robot();
  if (eventName === 'AgentStop') return stopped('AgentStop');
  if (STOPPED.has(eventName)) return stopped(eventName);
  return null;
}

/** The state a Session notice sets, with the room it names; null when it names no room or no known event. */
export function stateFromSessionNotice(content: unknown, envelope: { event: string; createTime?: unknown }, lookup: NameLookup, now = Date.now()): { roomId: string; patch: RoomStatePatch } | null {
  const c = asObject(content) ?? {};
  const roomId = pick([c], ['roomId', 'fromId', 'customerRoomId']);
  const event = str(c.status) ?? envelope.event;
  if (!roomId) return null;
  if (SERVING.has(event)) {
    const agentId = pick([c], ['acceptorId', 'agentId', 'senderId']);
    return {
      roomId,
      patch: {
        status: 'serving', sessionStatus: 'AgentActive', sessionId: str(c.sessionId) ?? null, agentId: agentId ?? null,
        agentName: pick([c], ['acceptorName', 'agentName', 'senderName']) ?? lookup(agentId) ?? null,
        serviceStartedAt: timeOf(c.serviceTime) ?? timeOf(envelope.createTime) ?? now, sponsorId: null, isTransfer: false, transferReason: null,
      },
    };
  }
  if (event === 'DistributeActive') {
    return { roomId, patch: { status: 'serving', sessionStatus: 'DistributeActive', sessionId: str(c.sessionId) ?? null, agentId: null, agentName: null, serviceStartedAt: null } };
  }
  if (event === 'TransferStart') {
    return { roomId, patch: { sessionStatus: 'AgentActive', agentId: str(c.agentId) ?? null, sponsorId: pick([c], ['sponsorId', 'senderId']) ?? null, isTransfer: true, transferReason: str(c.reason) ?? null } };
  }
  if (event === 'TransferCancel') return { roomId, patch: { sponsorId: null, isTransfer: false, transferReason: null } };
  if (event === 'RobotActive') return { roomId, patch: robot() };
  if (STOPPED.has(event)) return { roomId, patch: stopped(event) };
  return null;
}
