// Member events of LINE group rooms (people joining, leaving, being removed): their name, the ids
// they bring into the room and who acted. The chat window uses them to refresh its member list.
import type { ChatMessage } from '@/data/records/types';
import { asObject, str, type Obj } from '@/utilities/json-values';
import type { MessageTextContext } from './context';

export const LINE_GROUP_MEMBER_EVENTS = new Set(['RoomMemberAdd', 'RoomMemberDelete', 'RoomMemberExit', 'LineGroupContactAdd', 'LineGroupContactRemove']);

type EventMessage = Pick<ChatMessage, 'structuredContent' | 'event'>;

export function messageEventName(message: EventMessage): string | undefined {
  const structured = asObject(message.structuredContent);
  return str(structured?.eventName) ?? str(structured?.event) ?? str(message.event?.eventName);
}

export function isLineGroupMemberEvent(message: EventMessage, roomType: string | undefined): boolean {
  const name = messageEventName(message);
  return roomType === 'LINE_GROUP' && name !== undefined && LINE_GROUP_MEMBER_EVENTS.has(name);
}

/** The payload objects, deepest first: content's content, content's data, data's content, data's data, content, data, itself. */
function payloads(message: EventMessage): Obj[] {
  const root = asObject(message.structuredContent);
  if (!root) return [];
  const content = asObject(root.content);
  const data = asObject(root.data);
  const list = [asObject(content?.content), asObject(content?.data), asObject(data?.content), asObject(data?.data), content, data, root];
  return list.filter((o): o is Obj => o !== undefined);
}

function idsIn(value: unknown): string[] {
  if (Array.isArray(value)) return value.map(str).filter((s): s is string => s !== undefined);
  const single = str(value);
  return single ? single.split(/[,，、]/).map((s) => s.trim()).filter(Boolean) : [];
}

function unique(ids: string[]): string[] {
  return [...new Set(ids.filter((id) => id.trim() !== ''))];
}

export function memberEventIds(message: EventMessage, context: Pick<MessageTextContext, 'contactInfoMap'> & { bossServiceNumberId?: string } = {}): string[] {
  const name = messageEventName(message);
  const objects = payloads(message);
  if (name === 'LineGroupContactAdd' || name === 'LineGroupContactRemove') {
    return unique(objects.flatMap((o) => ['contactId', 'serviceRoomId', 'scopeId', 'accountId'].map((k) => str(o[k]) ?? '')));
  }
  if (name === 'RoomMemberAdd') {
    const contacts = context.contactInfoMap ?? {};
    return unique(objects.flatMap((o) => idsIn(o.memberIds))).filter(
      (id) => !Object.prototype.hasOwnProperty.call(contacts, id) && id !== context.bossServiceNumberId && !/^Ass?st_/.test(id),
    );
  }
  return [];
}

export function memberEventActor(message: EventMessage): string | undefined {
  const name = messageEventName(message);
  const order = name === 'RoomMemberAdd' ? ['memberId', 'operatorId'] : name === 'RoomMemberDelete' || name === 'RoomMemberExit' ? ['operatorId', 'memberId'] : [];
  const objects = payloads(message);
  for (const key of order) {
    for (const object of objects) {
      const id = str(object[key]);
      if (id) return id;
    }
  }
  return undefined;
}
