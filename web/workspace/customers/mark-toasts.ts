// The toasts of marking a customer as a favourite or a VIP and of taking the mark away, for the customers
// page and the profile alike.
export type CustomerMark = 'favorite' | 'vip';

const KEYS = {
  favorite: { added: 'list.toasts.favoriteAdded', removed: 'list.toasts.favoriteRemoved', addFailed: 'list.toasts.favoriteAddFailed', removeFailed: 'list.toasts.favoriteRemoveFailed' },
  vip: { added: 'list.toasts.vipAdded', removed: 'list.toasts.vipRemoved', addFailed: 'list.toasts.vipAddFailed', removeFailed: 'list.toasts.vipRemoveFailed' },
} as const;

/** The chat catalogue's key for how setting `mark` to `wanted` went. */
export function markToastKey(mark: CustomerMark, wanted: boolean, failed: boolean): string {
  const keys = KEYS[mark];
  if (failed) return wanted ? keys.addFailed : keys.removeFailed;
  return wanted ? keys.added : keys.removed;
}
