import type { InterpretContext } from './types';
import { str } from '@/utilities/json-values';

export const SYSTEM_SENDER_NAMES = new Set(['系統', '系统', '客服', '未知用戶', '未知用户', 'Kova小助手']);

/** A usable person name: non-blank and not one of the system sender names. */
export function personName(value: unknown): string | undefined {
  const s = str(value);
  return s !== undefined && !SYSTEM_SENDER_NAMES.has(s) ? s : undefined;
}

const ASSISTANT_PREFIXES = ['Asst_', 'Assst_'];

export function isAssistantId(id: string): boolean {
  return ASSISTANT_PREFIXES.some((p) => id.startsWith(p));
}

/** The same assistant id under the other spelling of its prefix. */
function assistantTwin(id: string): string | undefined {
  if (id.startsWith('Asst_')) return `Assst_${id.slice(5)}`;
  if (id.startsWith('Assst_')) return `Asst_${id.slice(6)}`;
  return undefined;
}

export function isAssistantMember(context: InterpretContext, id: string): boolean {
  if (isAssistantId(id)) return true;
  const entry = context.memberInfoMap?.[id];
  return /assist/i.test(entry?.type ?? '') || /assist/i.test(entry?.name ?? '');
}

/** A person's name for an id: the room's members first (assistant prefixes interchangeable), then the employees. */
export function lookupName(context: InterpretContext, id: unknown): string | undefined {
  const key = str(id);
  if (!key) return undefined;
  const members = context.memberInfoMap ?? {};
  for (const candidate of [key, assistantTwin(key)]) {
    if (candidate && Object.prototype.hasOwnProperty.call(members, candidate)) {
      const name = personName(members[candidate]?.name);
      if (name) return name;
    }
  }
  for (const entry of context.employeeDirectory ?? []) {
    if (entry && (entry.id === key || entry.accountId === key || entry.personRoomId === key)) {
      const name = personName(entry.name);
      if (name) return name;
    }
  }
  return undefined;
}
