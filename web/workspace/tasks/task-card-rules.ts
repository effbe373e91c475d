// What a task card shows: the status colour, the due date, the avatars' fallbacks, the unread badge
// and the one line of the last message, read with the people the task knows by name.
import type { TaskItem } from '@/data/records';
import { rawMessagePreview, localizeSystemText, type Translate } from '../chat/previews';
import type { EmployeeEntry } from '../chat/previews/context';

export const TASK_STATUS_COLORS = { completed: '#cccccc', overdue: '#ff3141', dueSoon: '#faad14', normal: '#00b578' } as const;
export const CUSTOMER_AVATAR_PALETTE = [
  '#0ea5e9', '#38bdf8', '#f59e0b', '#fb923c', '#f87171', '#ec4899', '#8b5cf6', '#a855f7', '#14b8a6', '#22c55e', '#3b82f6', '#6366f1',
] as const;
export const OWNER_FALLBACK_COLOR = '#c59ce8';

const DAY_MS = 86_400_000;
/** A task due within this many days (and not yet overdue) is shown as due soon. */
const DUE_SOON_DAYS = 3;

export type TaskCardSource = Pick<TaskItem, 'id' | 'status' | 'dueDate'> & Partial<TaskItem>;

const dueTime = (due: TaskItem['dueDate'] | string | null | undefined): number | null => {
  if (!due) return null;
  const ms = due instanceof Date ? due.getTime() : new Date(due).getTime();
  return Number.isFinite(ms) ? ms : null;
};

export const isTaskOverdue = (task: TaskCardSource, now: number): boolean => {
  const due = dueTime(task.dueDate);
  return task.status !== 'completed' && due !== null && now > due;
};

export function taskStatusColor(task: TaskCardSource, now: number = Date.now()): string {
  if (task.status === 'completed') return TASK_STATUS_COLORS.completed;
  const due = dueTime(task.dueDate);
  if (due === null) return TASK_STATUS_COLORS.normal;
  if (now > due) return TASK_STATUS_COLORS.overdue;
  const daysLeft = (due - now) / DAY_MS;
  return daysLeft > 0 && daysLeft <= DUE_SOON_DAYS ? TASK_STATUS_COLORS.dueSoon : TASK_STATUS_COLORS.normal;
}

const two = (n: number) => String(n).padStart(2, '0');

/** "2026/01/05", or "-" without a valid date. */
export function dueDateText(due: TaskItem['dueDate'] | string | null | undefined): string {
  const ms = dueTime(due);
  if (ms === null) return '-';
  const d = new Date(ms);
  return `${String(d.getFullYear()).padStart(4, '0')}/${two(d.getMonth() + 1)}/${two(d.getDate())}`;
}

/** The first two characters of a name without white space, else "?". */
export function avatarFallbackText(name: string | undefined | null): string {
  const letters = Array.from((name ?? '').replace(/\s+/g, ''));
  return letters.length ? letters.slice(0, 2).join('') : '?';
}

/** A palette colour that stays the same for the same seed (the Java string hash of it). */
export function avatarHashColor(seed: string): string {
  let h = 0;
  for (let i = 0; i < seed.length; i += 1) h = (Math.imul(h, 31) + seed.charCodeAt(i)) | 0;
  return CUSTOMER_AVATAR_PALETTE[Math.abs(h) % CUSTOMER_AVATAR_PALETTE.length]!;
}

export function customerAvatarColor(task: TaskCardSource): string {
  const seed = [task.customerId, task.customerRoomId, task.customerName?.trim(), task.id].find((v) => typeof v === 'string' && v !== '');
  return avatarHashColor(seed ?? task.id);
}

export const unreadBadgeText = (count: number | undefined): string | null =>
  !count || count <= 0 ? null : count > 99 ? '99+' : String(count);

export interface DirectoryPerson {
  id?: string;
  accountId?: string;
  personRoomId?: string;
  name?: string;
  avatarId?: string;
}

const directoryKey = (p: DirectoryPerson): string | null => {
  const id = [p.id, p.accountId, p.personRoomId].find((v) => typeof v === 'string' && v.trim() !== '');
  if (id) return id;
  return p.name?.trim() ? `name:${p.name.trim()}` : null;
};

/** The people a task's texts may name: the customer, the owner, the members, then the caller's directory. */
export function taskPeopleDirectory(task: TaskCardSource, messageDirectory: DirectoryPerson[] = []): EmployeeEntry[] {
  const people: DirectoryPerson[] = [
    { id: task.customerId, personRoomId: task.customerRoomId, name: task.customerName },
    { id: task.ownerId, name: task.ownerName },
    ...(task.members ?? []).map((m) => ({ id: m.id, name: m.name })),
    ...messageDirectory,
  ];
  const seen = new Set<string>();
  const out: EmployeeEntry[] = [];
  for (const person of people) {
    const key = directoryKey(person);
    if (!key || seen.has(key)) continue;
    seen.add(key);
    const entry: EmployeeEntry = {};
    for (const field of ['id', 'accountId', 'personRoomId', 'name', 'avatarId'] as const) if (person[field]) entry[field] = person[field];
    out.push(entry);
  }
  return out;
}

export interface LastLineContext {
  t?: Translate;
  currentUserName?: string;
  directory: EmployeeEntry[];
}

const previewOf = (raw: string, context: LastLineContext): string => {
  const text = rawMessagePreview(raw, { currentUserName: context.currentUserName, employeeDirectory: context.directory, ...(context.t ? { t: context.t } : {}) });
  if (!text.trim()) return '';
  return context.t ? localizeSystemText(text, context.t) : text;
};

/** The card's last-message line, or null when the task has no message to show. */
export function taskLastMessageLine(task: TaskCardSource, context: LastLineContext): string | null {
  const raw = task.lastMessageRaw?.trim() || task.lastMessage || '';
  if (raw.trim()) return previewOf(raw, context) || task.lastMessage?.trim() || raw;
  const messages = task.messages ?? [];
  for (let i = messages.length - 1; i >= 0; i -= 1) {
    const m = messages[i]!;
    const body = [m.content, m.text].find((v) => typeof v === 'string' && v.trim() !== '');
    if (!body) continue;
    const text = previewOf(body, context) || body;
    return m.senderName?.trim() ? `${m.senderName.trim()}: ${text}` : text;
  }
  return null;
}
