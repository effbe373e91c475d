import { useEffect, useRef, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { Toaster } from 'sonner';

// Every toast is white with slate text, a thick left border in its kind's colour and a soft shadow.
const classNames = {
  toast: '!bg-white !text-slate-900 !border-0 !border-l-4 !border-solid !shadow-lg !shadow-slate-900/10',
  success: '!bg-emerald-50 !border-l-emerald-500',
  error: '!bg-red-50 !border-l-red-500',
  warning: '!bg-amber-50 !border-l-amber-500',
  info: '!bg-sky-50 !border-l-sky-500',
  actionButton: '!bg-slate-900 !text-white',
  cancelButton: '!bg-slate-100 !text-slate-900',
};

// Toasts float over the page like every other layer, so they live beside them in the document's body.
// Toasts come in below a chat window's header and service bar, so they never cover the window's own
// buttons while they show.
const BELOW_WINDOW_HEADER = 112;

/** Gives every toast's close button its name as a tooltip, like every other icon button: the toast
 * library draws the button itself and takes only its accessible name. */
function useCloseButtonTooltips(host: RefObject<HTMLDivElement | null>, label: string) {
  useEffect(() => {
    const root = host.current;
    if (!root) return;
    const name = () => {
      for (const button of root.querySelectorAll<HTMLButtonElement>('[data-close-button]')) {
        if (button.title !== label) button.title = label;
      }
    };
    name();
    const observer = new MutationObserver(name);
    observer.observe(root, { childList: true, subtree: true });
    return () => observer.disconnect();
  }, [host, label]);
}

export function AppToaster() {
  const { t } = useTranslation('layout');
  const closeLabel = t('about.close');
  const host = useRef<HTMLDivElement>(null);
  useCloseButtonTooltips(host, closeLabel);
  return createPortal(
    <div ref={host} className="contents">
      <Toaster
        position="top-center"
        offset={{ top: BELOW_WINDOW_HEADER }}
        closeButton
        richColors
        duration={5000}
        toastOptions={{ classNames, closeButtonAriaLabel: closeLabel }}
      />
    </div>,
    document.body,
  );
}
