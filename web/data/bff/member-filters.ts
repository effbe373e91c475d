// Which members of a room the task and tenant code keep (status and type compared trimmed, lower-cased).
import { isAssistantType, isDeletedStatus, isEnabledStatus, isUserType } from '../local/task-rules';

export interface MemberLike {
  memberId?: string | null;
  type?: string | null;
  status?: string | null;
}

const hasId = (m: MemberLike): boolean => typeof m.memberId === 'string' && m.memberId.trim() !== '';

/** Enabled assistants (and assistant tombstones), and enabled people. */
export function isKeptMember(m: MemberLike): boolean {
  if (!hasId(m)) return false;
  if (isAssistantType(m.type)) return isEnabledStatus(m.status) || isDeletedStatus(m.status);
  return isUserType(m.type) && isEnabledStatus(m.status);
}

/** A kept member, or a removed person kept as a snapshot. */
export function isTaskMember(m: MemberLike): boolean {
  return isKeptMember(m) || (hasId(m) && isUserType(m.type) && isDeletedStatus(m.status));
}
