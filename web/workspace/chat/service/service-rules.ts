// The rules of the service bar: when it shows and whether the user serves, the elapsed time, the
// handover reasons, who may cancel a waiting handover, and the label limits of ending a service.
import type { ChatRoom } from '@/data/records';
import { isServiceRoom } from '@/data/records/room-model';
import type { Translate } from '../previews';

export const HANDOVER_REASONS = ['not_familiar', 'previous_colleague', 'must_leave', 'customer_complaint', 'too_busy'] as const;
export type HandoverReason = (typeof HANDOVER_REASONS)[number];
const REASON_KEYS: Record<HandoverReason, string> = {
  not_familiar: 'notFamiliar', previous_colleague: 'previousColleague', must_leave: 'mustLeave', customer_complaint: 'customerComplaint', too_busy: 'tooBusy',
};

export const HANDOVER_NOTE_MAX = 20;
export const END_SERVICE_TEXT_MAX = 2000;
export const LABELS_PER_SERVICE_NUMBER = 50;
export const CUSTOMERS_PER_LABEL = 100;

/** A reason code through its text; any other reason as it is. */
export const handoverReasonText = (reason: string | undefined | null, t: Translate): string => {
  const value = reason ?? '';
  return value in REASON_KEYS ? t(`transferReasons.${REASON_KEYS[value as HandoverReason]}`) : value;
};

export const capCodePoints = (text: string, max: number): string => Array.from(text).slice(0, max).join('');

type ServiceRoom = Pick<ChatRoom, 'roomType'> & Partial<Pick<ChatRoom, 'sessionStatus' | 'agentId' | 'serviceRoomCheckData'>>;

const lastSession = (room: ServiceRoom) => room.serviceRoomCheckData?.lastSession;
export const sessionStatusOf = (room: ServiceRoom): string | undefined => room.sessionStatus ?? lastSession(room)?.status;
export const servingAgentOf = (room: ServiceRoom): string | undefined => room.agentId || lastSession(room)?.agentId || undefined;

/** The bar shows in a service room while an agent serves it. */
export const showsServiceBar = (room: ServiceRoom | null | undefined): boolean => !!room && isServiceRoom(room) && sessionStatusOf(room) === 'AgentActive';

export const userServes = (room: ServiceRoom, ownIds: ReadonlySet<string>): boolean => {
  const agent = servingAgentOf(room);
  return !!agent && ownIds.has(agent);
};

/** Whom the user serves as: the business (the team's owner) or an assistant. */
export type IdentityKind = 'owner' | 'assistant';

export interface ServiceIdentity {
  id: string;
  name: string;
  type?: string;
}

export interface IdentityChoice {
  kind: IdentityKind;
  /** The identity chosen in the menu; none while the user has chosen nothing, or chose a kind without identities. */
  id?: string;
}

/** What choosing one of the service number's identities means: the business one serves as the owner. */
export const choiceOf = (identity: ServiceIdentity): IdentityChoice => ({ kind: identity.type === 'Boss' ? 'owner' : 'assistant', id: identity.id });

/**
 * The kind the user serves as and the identity shown: until a choice is made, the owner serves as the business
 * and a secretary as an assistant, with the business identity for the owner kind, else the assistant identity,
 * else the first. The kind follows the choice, never the identity that stands in for it.
 */
export function servingIdentity<T extends ServiceIdentity>(identities: readonly T[], owner: boolean, choice: IdentityChoice | null): { kind: IdentityKind; identity: T | undefined } {
  const kind = choice?.kind ?? (owner ? 'owner' : 'assistant');
  const chosen = choice?.id ? identities.find((i) => i.id === choice.id) : undefined;
  const byKind = kind === 'owner' ? identities.find((i) => i.type === 'Boss') : undefined;
  return { kind, identity: chosen ?? byKind ?? identities.find((i) => i.type === 'Assistant') ?? identities[0] };
}

const two = (n: number) => String(n).padStart(2, '0');

/** "01:02:03" for an hour, two minutes and three seconds. */
export function formatElapsed(ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  return `${two(Math.floor(seconds / 3600))}:${two(Math.floor((seconds % 3600) / 60))}:${two(seconds % 60)}`;
}

export interface LocalHandover {
  status: 'idle' | 'waiting' | 'accepted';
  reason?: string;
  note?: string;
  initiatedBy?: string;
  startedAt?: number;
  acceptedBy?: string;
  acceptedAt?: number;
}

type HandoverRoom = Partial<Pick<ChatRoom, 'isTransfer' | 'transferReason' | 'agentName' | 'sponsorId'>>;

/** The handover a window shows: the room's when it is in handover, else the window's own. */
export function shownHandover(room: HandoverRoom, local: LocalHandover, t: Translate): LocalHandover {
  if (room.isTransfer) return { status: 'waiting', reason: handoverReasonText(room.transferReason, t), ...(room.agentName ? { initiatedBy: room.agentName } : {}) };
  return local;
}

/** Whether the user may cancel the waiting handover (everyone else may accept it). */
export function mayCancelHandover(room: HandoverRoom, local: LocalHandover, who: { ownIds: ReadonlySet<string>; serves: boolean; identityName: string }): boolean {
  if (room.isTransfer) return room.sponsorId ? who.ownIds.has(room.sponsorId) : who.serves;
  if (local.status === 'waiting') return local.initiatedBy ? local.initiatedBy === who.identityName : who.serves;
  return false;
}

/** The reason sent: the chosen code, else the typed note; none when neither is given. */
export function handoverRequest(roomId: string, chosen: HandoverReason | null, note: string): { roomId: string; reason: string; reasonText?: string } | null {
  const typed = note.trim();
  if (chosen) return { roomId, reason: chosen, ...(typed ? { reasonText: typed } : {}) };
  return typed ? { roomId, reason: typed } : null;
}

/** The label of the accept button after acceptance: "已接續" for the user, else the acceptor's first four characters. */
export const acceptedLabel = (acceptedBy: string, userName: string, t: Translate): string =>
  acceptedBy === userName ? t('handover.accepted') : t('handover.acceptedBy', { name: Array.from(acceptedBy).slice(0, 4).join('') });

export interface PendingHandover {
  id: string;
  roomId: string;
  roomName: string;
  roomAvatarId: string;
  sponsorName: string;
  reason: string;
  reasonText: string;
}

/** The backend's handover list as cards; items without id or room are dropped. */
export function toPendingHandovers(items: ReadonlyArray<object>, t: Translate): PendingHandover[] {
  const text = (v: unknown) => (typeof v === 'string' ? v.trim() : '');
  return items.flatMap((entry) => {
    const item = entry as Record<string, unknown>;
    const id = text(item.id);
    const roomId = text(item.roomId);
    if (!id || !roomId) return [];
    const reason = text(item.reason);
    return [{
      id, roomId, roomName: text(item.roomName), roomAvatarId: text(item.roomAvatarId), sponsorName: text(item.sponsorName), reason,
      reasonText: text(item.reasonText) || handoverReasonText(reason, t),
    }];
  });
}

export interface EndServiceLabel {
  id: string;
  name: string;
  color?: string;
  /** Known only here (not yet a label of the service number). */
  local?: boolean;
}

export const LOCAL_LABEL_PREFIX = 'end-seed-';

export type LabelRefusal = { kind: 'usage'; name: string } | { kind: 'tenant' };

/**
 * Whether a label name may be selected, checked before anything is sent: a catalogue label not yet on this
 * customer must have room for one more customer; a new label needs room among the service number's labels.
 */
export async function checkLabelToAdd(
  name: string,
  catalogue: EndServiceLabel[],
  customerLabelNames: readonly string[],
  counts: { usage(labelId: string): Promise<number>; labels(): Promise<number> },
): Promise<LabelRefusal | null> {
  const known = catalogue.find((label) => label.name === name && !label.local);
  if (known) {
    if (!customerLabelNames.includes(name) && (await counts.usage(known.id)) >= CUSTOMERS_PER_LABEL) return { kind: 'usage', name };
    return null;
  }
  const newOnes = catalogue.filter((label) => label.local).length;
  return (await counts.labels()) + newOnes >= LABELS_PER_SERVICE_NUMBER ? { kind: 'tenant' } : null;
}

const bindLabel = (name: string, catalogue: EndServiceLabel[]) => {
  const label = catalogue.find((l) => l.name === name);
  return label && !label.local ? { labelName: name, labelId: label.id } : { labelName: name };
};

export interface EndServiceForm {
  roomId: string;
  contactId?: string;
  serviceNumberId?: string;
  note: string;
  reminderText: string;
  reminderTime: Date | null;
  oldLabels: string[];
  selectedLabels: string[];
  catalogue: EndServiceLabel[];
}

/** The store's end-service request for what the dialog holds. */
export function endServiceRequest(form: EndServiceForm) {
  const note = form.note.trim();
  const title = form.reminderText.trim();
  const labels = form.serviceNumberId && (form.oldLabels.length > 0 || form.selectedLabels.length > 0);
  return {
    roomId: form.roomId,
    ...(form.contactId ? { contactId: form.contactId } : {}),
    ...(note ? { contactDescription: { description: note } } : {}),
    ...(labels
      ? { labelOperations: { serviceNumberId: form.serviceNumberId, oldBindLabels: form.oldLabels.map((n) => bindLabel(n, form.catalogue)), currentBindLabels: form.selectedLabels.map((n) => bindLabel(n, form.catalogue)) } }
      : {}),
    ...(title ? { todo: { title, remindTime: form.reminderTime ? form.reminderTime.getTime() : undefined } } : {}),
  };
}
