// Developer access in the shell: a native context menu with "開啟 Console", and F12 /
// Ctrl(or Cmd)+Shift+I, both opening the window's developer tools.

import type { NativeContextMenu, ShellBridge } from '@/shell/shell';

export async function openDevtools(bridge: Pick<ShellBridge, 'openDevtools'>): Promise<void> {
  try {
    await bridge.openDevtools();
  } catch (error) {
    console.warn('開啟 DevTools 失敗：', error);
  }
}

export function registerDevtoolsContextMenu(doc: Document, bridge: ShellBridge): void {
  let failed = false;
  const menu: Promise<NativeContextMenu | null> = bridge
    .createContextMenu([
      { kind: 'predefined', item: 'Cut' },
      { kind: 'predefined', item: 'Copy' },
      { kind: 'predefined', item: 'Paste' },
      { kind: 'predefined', item: 'SelectAll' },
      { kind: 'predefined', item: 'Separator' },
      { kind: 'action', id: 'open_console', text: '開啟 Console', action: () => void openDevtools(bridge) },
    ])
    .catch((error: unknown) => {
      failed = true;
      console.warn('建立右鍵選單失敗，將改為直接開啟 DevTools：', error);
      return null;
    });

  doc.addEventListener('contextmenu', (event) => {
    // A part of the page that answers the gesture with its own menu (a message, a room) has already
    // cancelled it; the developer menu would only cover that menu and take its pointer.
    if (event.defaultPrevented) return;
    if (failed) {
      void openDevtools(bridge);
      return;
    }
    event.preventDefault();
    const { clientX, clientY } = event;
    void menu.then(async (built) => {
      if (!built) return void openDevtools(bridge); // building failed while this event waited
      try {
        await built.popup(clientX, clientY);
      } catch (error) {
        failed = true;
        console.warn('開啟右鍵選單失敗，改為開啟 DevTools：', error);
        await openDevtools(bridge);
      }
    });
  });
}

export function isDevtoolsHotkey(event: Pick<KeyboardEvent, 'key' | 'shiftKey' | 'ctrlKey' | 'metaKey'>): boolean {
  if (event.key === 'F12') return true;
  return event.key.toLowerCase() === 'i' && event.shiftKey && (event.ctrlKey || event.metaKey);
}

export function registerDevtoolsHotkeys(target: EventTarget, bridge: Pick<ShellBridge, 'openDevtools'>): void {
  // Capture phase on the window: the page's own key handlers never see these keys.
  target.addEventListener(
    'keydown',
    (event) => {
      const key = event as KeyboardEvent;
      if (!isDevtoolsHotkey(key)) return;
      key.preventDefault();
      key.stopImmediatePropagation();
      void openDevtools(bridge);
    },
    { capture: true },
  );
}
