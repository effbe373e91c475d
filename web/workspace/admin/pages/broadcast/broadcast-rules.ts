// The broadcasts page's rules: the audience the chosen labels reach, a broadcast's status and delivery
// figures, the send time's text, a stored broadcast turned into a draft and back into the saved content, and
// the checks made before saving.
import { contentOf, messageComplete, messageOfEntry, newMessage, type MessageDraft } from './message-rules';

export const MAX_MESSAGES = 5;
export const VIP_PSEUDO_ID = '__fixed_vip_tag__';
const MINUTE = 60_000;

export interface TargetLabel {
  id: string;
  name: string;
  customerIds: string[];
}

export type MatchLogic = 'AND' | 'OR';

export interface BroadcastRecord {
  id: string;
  name: string;
  remark?: unknown;
  status?: unknown;
  broadcastTime?: unknown;
  updateTime?: unknown;
  channel?: unknown;
  labelIds: string[];
  matchLogic: MatchLogic;
  content: { type?: unknown; content?: unknown }[];
  targetCustomerCount?: number;
  successCount?: number | null;
  failedCount?: number | null;
  successRate?: number | null;
}

export interface BroadcastDraft {
  id?: string;
  name: string;
  remark: string;
  channel: string;
  labelIds: string[];
  matchLogic: MatchLogic;
  sendMode: 'immediate' | 'scheduled';
  scheduledAt: string;
  messages: MessageDraft[];
}

export function estimateAudience(labels: readonly TargetLabel[], selected: readonly string[], logic: MatchLogic): number {
  const chosen = selected.map((id) => labels.find((l) => l.id === id)).filter((l): l is TargetLabel => !!l);
  if (!chosen.length) return 0;
  if (logic === 'AND') return new Set(chosen[0]!.customerIds.filter((c) => chosen.every((l) => l.customerIds.includes(c)))).size;
  return new Set(chosen.flatMap((l) => l.customerIds)).size;
}

export type BroadcastStatus = 'done' | 'will' | 'scheduled' | 'error' | 'progress';

const timeOf = (value: unknown): number => (typeof value === 'number' ? value : typeof value === 'string' && /^\d+$/.test(value.trim()) ? Number(value) : 0);

export function statusOf(b: Pick<BroadcastRecord, 'status' | 'broadcastTime'>, now: number): BroadcastStatus {
  const status = typeof b.status === 'string' ? b.status.toLowerCase() : '';
  if (/done|success|complete/.test(status)) return 'done';
  if (/will|pending/.test(status)) return 'will';
  if (timeOf(b.broadcastTime) > now) return 'scheduled';
  if (/fail|error/.test(status)) return 'error';
  return 'progress';
}

export interface Figures {
  recipients: number;
  success: number | null;
  failed: number | null;
  rate: string | null;
}

const isNum = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export function figuresOf(b: BroadcastRecord, estimate: number): Figures {
  const recipients = isNum(b.targetCustomerCount) && b.targetCustomerCount > 0 ? b.targetCustomerCount : estimate;
  if (![b.successCount, b.failedCount, b.successRate].some(isNum)) return { recipients, success: null, failed: null, rate: null };
  const success = isNum(b.successCount) ? b.successCount : 0;
  const failed = isNum(b.failedCount) ? b.failedCount : 0;
  const rate = isNum(b.successRate) ? `${(b.successRate * 100).toFixed(1)}%` : recipients > 0 ? `${((success / recipients) * 100).toFixed(1)}%` : null;
  return { recipients, success, failed, rate };
}

const two = (n: number) => String(n).padStart(2, '0');
const localText = (d: Date) => `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;

/** "year-month-day hours:minutes" in local time, or null for "send now". */
export function sendTimeText(value: unknown): string | null {
  const at = timeOf(value);
  if (!(at > 0)) return null;
  const d = new Date(at);
  return `${localText(d)} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

/** The value of a date-time field for a moment: local "year-month-dayThours:minutes". */
export function localInputOf(at: number): string {
  const d = new Date(at);
  return `${localText(d)}T${two(d.getHours())}:${two(d.getMinutes())}`;
}

export function emptyDraft(): BroadcastDraft {
  return { name: '', remark: '', channel: 'Preset', labelIds: [], matchLogic: 'OR', sendMode: 'immediate', scheduledAt: '', messages: [newMessage()] };
}

/** A stored broadcast as a draft to edit; a scheduled time already past moves to one minute from now. */
export function draftOf(b: BroadcastRecord, now: number): BroadcastDraft {
  const messages = b.content.map((entry, i) => messageOfEntry(entry, i + 1));
  const at = timeOf(b.broadcastTime);
  return {
    id: b.id, name: b.name, remark: typeof b.remark === 'string' ? b.remark : '', channel: typeof b.channel === 'string' && b.channel ? b.channel : 'Preset',
    labelIds: [...b.labelIds], matchLogic: b.matchLogic, sendMode: at > 0 ? 'scheduled' : 'immediate',
    scheduledAt: at > 0 ? localInputOf(Math.max(at, now + MINUTE)) : '',
    messages: messages.length ? messages : [newMessage('text', 'broadcast-message-1')],
  };
}

export type SaveProblem = 'nameRequired' | 'contentRequired' | 'labelRequired' | 'scheduledAtRequired' | 'scheduledAtPast' | 'vipLabelNotReady';

export function saveProblemOf(draft: BroadcastDraft, now: number): SaveProblem | null {
  if (!draft.name.trim()) return 'nameRequired';
  if (!draft.messages.length || draft.messages.some((m) => !messageComplete(m))) return 'contentRequired';
  if (!draft.labelIds.length) return 'labelRequired';
  if (draft.sendMode === 'scheduled') {
    if (!draft.scheduledAt) return 'scheduledAtRequired';
    if (!(new Date(draft.scheduledAt).getTime() > now)) return 'scheduledAtPast';
  }
  if (draft.labelIds.includes(VIP_PSEUDO_ID)) return 'vipLabelNotReady';
  return null;
}

export interface SavePayload {
  id?: string;
  serviceNumberId: string;
  name: string;
  remark: string;
  labelIds: string[];
  matchLogic: MatchLogic;
  channel: string;
  broadcastTime?: number;
  content: { index: number; type: string; content: string }[];
}

export function payloadOf(draft: BroadcastDraft, serviceNumberId: string): SavePayload {
  const payload: SavePayload = {
    serviceNumberId, name: draft.name.trim(), remark: draft.remark.trim(), labelIds: [...draft.labelIds], matchLogic: draft.matchLogic, channel: draft.channel,
    content: contentOf(draft.messages),
  };
  if (draft.id) payload.id = draft.id;
  if (draft.sendMode === 'scheduled') payload.broadcastTime = new Date(draft.scheduledAt).getTime();
  return payload;
}
