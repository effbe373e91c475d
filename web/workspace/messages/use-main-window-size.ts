// The main window may not get narrower than an open right panel needs: a page of chat windows asks for the
// wider minimum while one of its panels is open, and for the normal one once it closes or the page goes.
import { useEffect } from 'react';
import { DesktopWindowBridge } from '@/shell/window-bridge';
import { mainWindowSizeFor } from './layout-rules';

export function useMainWindowFitsPanel(panelOpen: boolean): void {
  useEffect(() => {
    if (!panelOpen) return undefined;
    void DesktopWindowBridge.ensureMainWindowSize(mainWindowSizeFor(true));
    return () => void DesktopWindowBridge.ensureMainWindowSize(mainWindowSizeFor(false));
  }, [panelOpen]);
}
