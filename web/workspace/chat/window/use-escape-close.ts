// Escape closes the active chat window, but only when nothing else that Escape should close is open: a
// dialog, a menu, a picker, or an input method in the middle of a composition.
import { useEffect } from 'react';

const OPEN_LAYERS = '[role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"], [data-testid="composer-picker"]';

export function useEscapeClose(active: boolean, onClose: () => void): void {
  useEffect(() => {
    if (!active) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented || event.isComposing || event.keyCode === 229) return;
      // A layer that handles Escape itself is still in the page while this runs: it closes, the window stays.
      if (document.querySelector(OPEN_LAYERS)) return;
      onClose();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, [active, onClose]);
}
