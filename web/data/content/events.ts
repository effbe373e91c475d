import { isAssistantMember, lookupName, personName } from './names';
import { reasonText } from './reasons';
import type { InterpretContext } from './types';
import { asObject, pick, str, textList, timeOf, type Obj } from '@/utilities/json-values';

/** What an event's text is made from: the content, its merged inner payload and the caller's context. */
export interface EventSource {
  content: Obj;
  inner: Obj;
  context: InterpretContext;
}

const firstPerson = (...values: unknown[]) => {
  for (const value of values) {
    const name = personName(value);
    if (name) return name;
  }
  return undefined;
};

/** The acting person's name, by the usual order of candidates. */
export function actorName({ content, inner, context }: EventSource): string | undefined {
  const byName = firstPerson(inner.agentName, content.agentName);
  if (byName) return byName;
  for (const key of ['agentId', 'acceptorId', 'sponsorId']) {
    for (const source of [inner, content]) {
      const name = lookupName(context, source[key]);
      if (name) return name;
    }
  }
  const bySender = firstPerson(
    lookupName(context, context.senderId),
    inner.senderName,
    content.senderName,
    inner.memberName,
    content.memberName,
  );
  if (bySender) return bySender;
  if (context.senderId && context.senderId === context.currentUserId) {
    const me = personName(context.currentUserName);
    if (me) return me;
  }
  return personName(context.senderName);
}

function actorId({ content, inner, context }: EventSource): string | undefined {
  return pick([inner, content], ['agentId', 'acceptorId', 'sponsorId']) ?? str(context.senderId);
}

/** The first of the content's and inner's text, msg, title that contains one of the words, trimmed. */
function storedLine({ content, inner }: EventSource, ...words: string[]): string | undefined {
  for (const source of [content, inner]) {
    for (const key of ['text', 'msg', 'title']) {
      const line = str(source[key]);
      if (line && words.some((w) => line.includes(w))) return line;
    }
  }
  return undefined;
}

export function transferRoomName({ content, inner, context }: EventSource): string | undefined {
  const direct = pick([inner, content], ['roomName', 'customerRoomName', 'contactRoomName', 'sessionRoomName']);
  if (direct) return direct;
  const id = pick([inner, content], ['customerId', 'contactId']);
  const mapped = id ? str(context.transferRoomNameMap?.[id]) : undefined;
  return mapped ?? str(context.roomName);
}

function formatDuration(ms: number): string {
  const total = Math.max(0, Math.floor(ms / 1000));
  const minutes = Math.floor(total / 60);
  const seconds = total % 60;
  return `${String(minutes).padStart(2, '0')}:${String(seconds).padStart(2, '0')}`;
}

function agentStop(source: EventSource): string {
  const name = actorName(source);
  if (!name) return '';
  const line = `${name}結束服務`;
  const owner = str(source.context.bossServiceNumberOwnerId);
  if (owner && actorId(source) === owner) return line;
  const start = timeOf(source.inner.serviceTime ?? source.content.serviceTime);
  if (start === undefined) return line;
  const end = timeOf(source.inner.endTime ?? source.content.endTime) ?? Date.now();
  return `${line} 服務時長 ${formatDuration(end - start)}`;
}

function transferStart(source: EventSource): string {
  const sponsor = firstPerson(source.inner.sponsorName, source.content.sponsorName) ?? actorName(source);
  const room = transferRoomName(source);
  const reason = reasonText(source.inner, source.content);
  if (sponsor && room && reason) {
    return `${sponsor} 提出了服務換手，${room} 需要接續處理。換手原因：${reason}。請團隊成員留意接續處理。`;
  }
  return storedLine(source, '服務換手', '接續處理') ?? '有新的服務換手請求';
}

function transferComplete(source: EventSource): string {
  const room = transferRoomName(source);
  const acceptor = firstPerson(source.inner.acceptorName, source.content.acceptorName) ?? actorName(source);
  if (room && acceptor) return `${room} 已由 ${acceptor} 接手。`;
  return storedLine(source, '接手') ?? '已完成換手';
}

/** The LINE-group contact's name, searched in the deepest payload objects first. */
function lineGroupContact({ content, inner, context }: EventSource): string | undefined {
  const objects = [asObject(inner.content), asObject(inner.data), asObject(content.content), asObject(content.data), inner, content];
  for (const source of objects) {
    if (!source) continue;
    const id = str(source.contactId);
    const name = firstPerson(source.contactName, id ? context.contactInfoMap?.[id]?.name : undefined, source.memberName);
    if (name) return name;
  }
  return undefined;
}

/** Every object reachable from the content through content, data, text, payload and msg, breadth first. */
function reachableObjects(content: Obj): Obj[] {
  const seen = new Set<Obj>([content]);
  const queue: Obj[] = [content];
  for (let i = 0; i < queue.length && queue.length < 64; i++) {
    for (const key of ['content', 'data', 'text', 'payload', 'msg']) {
      const next = asObject(queue[i][key]);
      if (next && !seen.has(next)) {
        seen.add(next);
        queue.push(next);
      }
    }
  }
  return queue;
}

const MEMBER_ID_KEYS = ['memberIds', 'memberIDs', 'memberids', 'memberlds'];

interface Members {
  names: string[];
  ids: string[];
}

function members(source: EventSource): Members {
  const objects = reachableObjects(source.content);
  const names: string[] = [];
  const ids: string[] = [];
  for (const object of objects) {
    for (const name of [...textList(object.memberNames), ...textList(object.memberName)]) {
      if (personName(name) && !names.includes(name)) names.push(name);
    }
    for (const key of MEMBER_ID_KEYS) {
      for (const id of textList(object[key])) if (!ids.includes(id)) ids.push(id);
    }
  }
  if (names.length === 0) {
    const ordered = [...ids.filter((id) => isAssistantMember(source.context, id)), ...ids.filter((id) => !isAssistantMember(source.context, id))];
    for (const id of ordered) {
      const name = lookupName(source.context, id);
      if (name && !names.includes(name)) names.push(name);
    }
  }
  return { names, ids };
}

function operatorIds({ content, inner }: EventSource): string[] {
  const keys = ['memberId', 'memberID', 'operatorId', 'operatorID', 'inviteId', 'inviteID', 'inviterId'];
  const sources = [asObject(content.data), inner, content];
  return sources.flatMap((s) => (s ? keys.map((k) => str(s[k])).filter((v): v is string => !!v) : []));
}

function inviter(source: EventSource): string | undefined {
  const { content, inner, context } = source;
  const named = firstPerson(pick([asObject(content.data), inner, content], ['operatorName', 'inviteName']));
  if (named) return named;
  const ids = operatorIds(source);
  const me = str(context.currentUserId);
  const boss = str(context.bossServiceNumberId);
  if (ids.some((id) => id === boss || (me && id === me))) {
    const bossName = personName(context.bossServiceNumberName);
    if (bossName) return bossName;
  }
  if (me && ids.includes(me)) {
    const myName = personName(context.currentUserName);
    if (myName) return myName;
  }
  const assistant = ids.filter((id) => isAssistantMember(context, id)).map((id) => lookupName(context, id)).find(Boolean);
  if (assistant) return assistant;
  return firstPerson(...ids.map((id) => lookupName(context, id)), content.senderName, context.senderName);
}

function memberAdd(source: EventSource): string {
  const { names, ids } = members(source);
  const by = inviter(source);
  if (names.length > 0 && by) return `${by}邀請${names.join(' ')}加入聊天`;
  if (names.length === 0 && ids.length > 0) {
    const assistants = ids.filter(isAssistantIdOf(source));
    return `${by ?? '有人'}邀請${(assistants.length > 0 ? assistants : ids).join(' ')}加入聊天`;
  }
  return storedLine(source, '加入聊天') ?? '';
}

const isAssistantIdOf = (source: EventSource) => (id: string) => isAssistantMember(source.context, id);

function remover(source: EventSource, hasIds: boolean): string | undefined {
  const { content, inner, context } = source;
  const named = firstPerson(pick([asObject(content.data), inner, content], ['operatorName']));
  if (named) return named;
  const ids = [pick([asObject(content.data), inner, content], ['operatorId', 'operatorID'])];
  if (hasIds) ids.push(pick([asObject(content.data), inner, content], ['memberId', 'memberID']));
  for (const id of ids) {
    const name = id ? lookupName(context, id) : undefined;
    if (name) return name;
  }
  return personName(content.senderName);
}

function memberDelete(source: EventSource): string {
  const { names, ids } = members(source);
  const stored = storedLine(source, '移出了聊天室');
  if (names.length === 0) return stored ?? '有成員已被移出了聊天室';
  const by = remover(source, ids.length > 0);
  if (by) return `${names.join('、')}已被${by}移出了聊天室`;
  return stored ?? `${names.join('、')}已被移出了聊天室`;
}

function ownerTransfer({ content, inner }: EventSource): string {
  const owner = firstPerson(pick([inner, content], ['ownerName', 'oldOwnerName', 'operatorName']));
  const member = firstPerson(pick([inner, content], ['newOwnerName', 'memberName', 'targetName']));
  if (owner && member) return `${owner} 將負責人轉移給 ${member}`;
  if (member) return `${member} 已成為負責人`;
  return '負責人已轉移';
}

const withName = (make: (name: string) => string, otherwise: string) => (source: EventSource) => {
  const name = actorName(source);
  return name ? make(name) : otherwise;
};

const EVENT_TEXTS: Record<string, (source: EventSource) => string> = {
  MessageRetract: () => '已收回訊息',
  SessionStart: ({ content, inner }) => `${pick([inner, content], ['channel']) ?? '未知渠道'}進線`,
  AgentStart: withName((n) => `${n}開始服務`, ''),
  AgentStop: agentStop,
  Timeout: () => '服務超時 結束服務',
  RobotActive: () => '機器人開始服務',
  RobotStop: () => '機器人結束服務',
  SessionAutoTransfer: withName((n) => `當前客戶已自動分配給${n}秘書`, '當前客戶已自動分配給客服'),
  SessionMakeTransfer: withName((n) => `${n}強制接手服務`, '客服已強制接手服務'),
  SessionTransfer: withName((n) => `${n}主動接手服務`, '客服已主動接手服務'),
  TransferStart: transferStart,
  TransferCancel: (source) => {
    const room = transferRoomName(source);
    return room ? `${room} 已取消換手，將由原服務人員繼續跟進。` : storedLine(source, '取消換手') ?? '已取消換手';
  },
  TransferComplete: transferComplete,
  AgentActive: () => '客服開始服務',
  DistributeActive: () => '客服開始服務',
  AppointChannelSwitch: ({ content, inner }) =>
    pick([inner, content], ['message']) ?? `客服人員已將對話切換至 ${pick([inner, content], ['channel']) ?? '未知'} 管道`,
  RoomDismiss: () => '群組已解散',
  LineGroupContactAdd: (source) => {
    const name = lineGroupContact(source);
    return name ? `${name}加入聊天` : '';
  },
  LineGroupContactRemove: (source) => {
    const name = lineGroupContact(source);
    return name ? `${name}退出聊天` : '';
  },
  RoomMemberAdd: memberAdd,
  RoomMemberDelete: memberDelete,
  RoomMemberExit: (source) => {
    const name = actorName(source);
    return name ? `${name}退出了聊天` : storedLine(source, '退出') ?? '';
  },
  RoomOwnerTransfer: ownerTransfer,
};

export const KNOWN_EVENTS = Object.keys(EVENT_TEXTS);

/** The inner payload: the content's `content` as an object, merged with its own `content` object. */
export function innerPayload(content: Obj): Obj {
  const first = asObject(content.content) ?? {};
  const second = asObject(first.content);
  return second ? { ...first, ...second } : first;
}

export function eventNameOf(content: Obj, inner: Obj): string | undefined {
  return pick([content], ['eventName', 'event']) ?? pick([inner], ['eventName', 'event', 'status']) ?? pick([content], ['status']);
}

export function eventText(eventName: string, source: EventSource): string {
  const render = Object.prototype.hasOwnProperty.call(EVENT_TEXTS, eventName) ? EVENT_TEXTS[eventName] : undefined;
  return render ? render(source) : eventName;
}

