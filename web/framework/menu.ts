// Native context menus: the platform's editing items, separators and items of the page's own,
// whose choice comes back as the event "kova://menu" with the menu's and the item's ids.
import { invoke } from './core';
import { listen } from './events';

export type EditingMenuItem = 'Cut' | 'Copy' | 'Paste' | 'SelectAll' | 'Separator';

export type MenuItemSpec = { item: EditingMenuItem } | { id: string; text: string; action: () => void };

export interface NativeMenu {
  /** Shows the menu at a client position of the current window. */
  popup(x: number, y: number): Promise<void>;
}

export const MENU_EVENT = 'kova://menu';

interface MenuChoice {
  menu: number;
  id: string;
}

export async function createMenu(items: readonly MenuItemSpec[]): Promise<NativeMenu> {
  const actions = new Map<string, () => void>();
  const wire = items.map((entry) => {
    if ('item' in entry) return { item: entry.item };
    actions.set(entry.id, entry.action);
    return { id: entry.id, text: entry.text };
  });
  const menu = await invoke<number>('plugin:menu|new', { items: wire });
  if (actions.size > 0) {
    await listen<MenuChoice>(MENU_EVENT, ({ payload }) => {
      if (payload.menu === menu) actions.get(payload.id)?.();
    });
  }
  return {
    popup: (x, y) => invoke<null>('plugin:menu|popup', { menu, x: Math.round(x), y: Math.round(y) }).then(() => undefined),
  };
}
