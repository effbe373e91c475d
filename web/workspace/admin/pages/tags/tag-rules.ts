// The label administration's rules: the cloud's layout, the customers of a label, and the checks made
// before a label is created or changed (so a refused request is never sent).
import { tagNameTooLong } from '@/workspace/labels/label-rules';

export const PALETTE = ['#2563eb', '#0ea5e9', '#22c55e', '#f97316', '#6366f1', '#ec4899', '#14b8a6', '#f59e0b'] as const;
export const DEFAULT_COLOUR = PALETTE[0];
export const LABEL_LIMIT = 50;
export const CUSTOMERS_PER_STEP = 12;
/** Without a measured size, a cloud of more labels than this is taken to overflow. */
export const OVERFLOW_GUESS = 18;

export interface TagCustomer {
  id: string;
  name: string;
  remarkName?: string | null;
  avatar?: string | null;
  roomId?: string | null;
}

export interface AdminTag {
  id: string;
  name: string;
  color?: string | null;
  description?: string | null;
  serviceNumberId?: string | null;
  customerIds: string[];
  customers: TagCustomer[];
}

export interface CloudItem {
  tag: AdminTag;
  count: number;
  fontSize: number;
  opacity: number;
  zIndex: number;
  rotate: number;
  offsetX: number;
  offsetY: number;
  colour: string;
}

const countOf = (tag: AdminTag) => Math.max(tag.customerIds.length, tag.customers.length);

/** Larger labels first; each sized by its share of the largest count and tilted by a hash of its id and rank. */
export function tagCloudLayout(tags: readonly AdminTag[]): CloudItem[] {
  const most = Math.max(1, ...tags.map(countOf));
  return [...tags]
    .sort((a, b) => countOf(b) - countOf(a))
    .map((tag, rank) => {
      const count = countOf(tag);
      const share = count / most;
      const key = `${tag.id}-${rank}`;
      let hash = 0;
      for (let i = 0; i < key.length; i += 1) hash += key.charCodeAt(i);
      return {
        tag, count, fontSize: 14 + 14 * share, opacity: 0.72 + 0.28 * share, zIndex: 10 + Math.round(10 * share), rotate: (hash % 9) - 4,
        offsetX: ((hash % 17) - 8) * 0.8, offsetY: ((hash % 13) - 6) * 0.8, colour: tag.color || DEFAULT_COLOUR,
      };
    });
}

export const displayNameOf = (c: TagCustomer) => c.remarkName?.trim() || c.name;

/** The customers of a label matching the filter (their name, remark name, or the label's own name). */
export function customersOf(tag: AdminTag | undefined, filter: string): TagCustomer[] {
  if (!tag) return [];
  const needle = filter.trim().toLowerCase();
  if (!needle || tag.name.toLowerCase().includes(needle)) return tag.customers;
  return tag.customers.filter((c) => c.name.toLowerCase().includes(needle) || (c.remarkName ?? '').toLowerCase().includes(needle));
}

/** The selection after a reload: the label asked for, else the one selected when it still exists, else the first. */
export function nextSelection(tags: readonly AdminTag[], current: string | null, wanted?: string | null): string | null {
  for (const id of [wanted, current]) if (id && tags.some((t) => t.id === id)) return id;
  return tags[0]?.id ?? null;
}

export type TagProblem = 'nameRequired' | 'nameTooLong' | 'serviceNumberMissingForCreate' | 'duplicateName' | 'limitReached';

/** Why a label may not be created or renamed as typed; `editingId` names the label being renamed. */
export function tagProblem(tags: readonly AdminTag[], name: string, serviceNumberId: string, editingId?: string): TagProblem | null {
  const wanted = name.trim().toLowerCase();
  if (!wanted) return 'nameRequired';
  // The same limit the customer profile's tag field holds names to.
  if (tagNameTooLong(name)) return 'nameTooLong';
  if (!serviceNumberId) return 'serviceNumberMissingForCreate';
  if (tags.some((t) => t.id !== editingId && t.name.trim().toLowerCase() === wanted)) return 'duplicateName';
  if (!editingId && tags.length >= LABEL_LIMIT) return 'limitReached';
  return null;
}

/** Whether any label button lies outside the cloud's box, else whether it scrolls, else a guess from the count. */
export function cloudOverflows(box: DOMRect | null, items: readonly DOMRect[], scroll: { scrollHeight: number; clientHeight: number } | null, count: number): boolean {
  if (box && box.width > 0 && items.length) {
    const out = items.some((r) => r.left < box.left - 1 || r.right > box.right + 1 || r.top < box.top - 1 || r.bottom > box.bottom + 1);
    if (out) return true;
  }
  if (scroll && scroll.clientHeight > 0) return scroll.scrollHeight - scroll.clientHeight > 1;
  return count > OVERFLOW_GUESS;
}
