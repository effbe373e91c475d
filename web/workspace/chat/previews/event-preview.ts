// The line of a stored event message (a JSON last message of type "event").
import { interpretMessageContent, type InterpretContext } from '@/data/content';
import { asObject, firstStr, str, type Obj } from '@/utilities/json-values';
import type { MessageTextContext } from './context';
import { eventDefaultText, usableEventText } from './event-texts';
import { replaceMemberIds } from './member-ids';

const MEMBER_ID = ['memberId', 'memberID', 'memberid'];
const MEMBER_IDS = ['memberIds', 'memberIDs', 'memberids'];

/** Every object inside `root` (objects and JSON object texts), breadth first, each once. */
function nestedObjects(root: Obj): Obj[] {
  const seen = new Set<Obj>([root]);
  const queue: Obj[] = [root];
  for (let i = 0; i < queue.length && queue.length < 256; i++) {
    for (const value of Object.values(queue[i]!)) {
      const candidates = Array.isArray(value) ? value : [value];
      for (const candidate of candidates) {
        const next = asObject(candidate);
        if (next && !seen.has(next)) {
          seen.add(next);
          queue.push(next);
        }
      }
    }
  }
  return queue;
}

function bringsMembers(object: Obj): boolean {
  if (MEMBER_ID.some((k) => str(object[k]) !== undefined)) return true;
  return MEMBER_IDS.some((k) => {
    const v = object[k];
    return (Array.isArray(v) && v.length > 0) || str(v) !== undefined;
  });
}

export function previewEventName(message: Obj, content: Obj | undefined): string | undefined {
  const named = firstStr(message.eventName, message.event, message.status, content?.eventName, content?.event, content?.status);
  if (named) return named;
  const added = nestedObjects(message).some((o) => firstStr(o.eventName, o.event) === 'RoomMemberAdd' || bringsMembers(o));
  return added ? 'RoomMemberAdd' : undefined;
}

function isMe(id: string | undefined, context: MessageTextContext): boolean {
  if (!id) return false;
  return id === context.currentUserId || (context.currentUserIds?.has(id) ?? false);
}

function retractLine(message: Obj, content: Obj | undefined, context: MessageTextContext): string {
  const sources = [message, content ?? {}];
  const pickKey = (key: string) => firstStr(...sources.map((s) => s[key]));
  const mine = isMe(pickKey('retractorId'), context) || isMe(pickKey('senderId'), context);
  const actor = mine ? '我' : firstStr(pickKey('retractorName'), pickKey('senderName'), pickKey('memberName'), pickKey('agentName'));
  return actor ? `${actor}:已收回訊息` : '已收回訊息';
}

// Derived once per member map: a room list asks for it for every event line it previews.
const contactsOfMembers = new WeakMap<object, Record<string, { name?: string }>>();

function contactsOf(members: NonNullable<MessageTextContext['memberInfoMap']>): Record<string, { name?: string }> {
  let contacts = contactsOfMembers.get(members);
  if (!contacts) {
    contacts = Object.fromEntries(Object.entries(members).filter(([, m]) => !/assist/i.test(m?.type ?? '')));
    contactsOfMembers.set(members, contacts);
  }
  return contacts;
}

/** The interpreter's context: without contacts, the room's non-assistant members stand in for them. */
export function interpretContextOf(context: MessageTextContext, extra: InterpretContext = {}): InterpretContext {
  const contactInfoMap = context.contactInfoMap ?? (context.memberInfoMap ? contactsOf(context.memberInfoMap) : undefined);
  return {
    currentUserId: context.currentUserId,
    currentUserName: context.currentUserName,
    employeeDirectory: context.employeeDirectory,
    memberInfoMap: context.memberInfoMap,
    contactInfoMap,
    ...extra,
  };
}

export function eventPreview(message: Obj, context: MessageTextContext): string {
  const content = asObject(message.content);
  const eventName = previewEventName(message, content) ?? '';
  if (eventName === 'MessageRetract') return retractLine(message, content, context);
  const interpreted = interpretMessageContent(
    { ...message, eventName },
    interpretContextOf(context, { senderId: str(message.senderId), senderName: str(message.senderName) }),
  );
  const text = interpreted?.type === 'event' && usableEventText(interpreted.text, eventName) ? interpreted.text : eventDefaultText(eventName);
  return replaceMemberIds(text, context);
}
