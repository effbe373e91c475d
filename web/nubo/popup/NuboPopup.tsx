// A mini-app of display type "Popup": a window of its catalogue size in the middle of the workspace, over
// whatever the user was doing, with the app's title and a close button. The app runs in its hosting mode
// (a frame, or a child webview over the window's body) with its own host, as everywhere else; the close
// button, Escape and a click beside the window close it, asking an app that keeps its close first.
import * as Dialog from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';
import type { NuboHostItem } from '../host/nubo-host';
import { NuboAppHost } from '../NuboAppHost';
import type { NuboAskClose, NuboScreenInputs } from '../nubo-screen-host';
import { popupBox } from './popup-size';

interface Props extends NuboScreenInputs {
  item: NuboHostItem & { hostMode?: string; preventDefaultClose?: boolean };
  popupSize: unknown;
  onClose(): void;
}

const viewport = () => ({ width: window.innerWidth, height: window.innerHeight });

export function NuboPopup({ item, popupSize, onClose, callbacks, ...inputs }: Props) {
  const { t } = useTranslation('nubo');
  const [title, setTitle] = useState(item.title);
  const [room, setRoom] = useState(viewport);
  useEffect(() => {
    const resize = () => setRoom(viewport());
    window.addEventListener('resize', resize);
    return () => window.removeEventListener('resize', resize);
  }, []);
  const askClose = useRef<NuboAskClose | null>(null);
  const requestClose = () => {
    if (item.preventDefaultClose && askClose.current?.()) return;
    onClose();
  };
  const box = popupBox(popupSize, room);

  return (
    <Dialog.Root open onOpenChange={(open) => !open && requestClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn('fixed inset-0 bg-black/30', layer.dialog)} />
        <Dialog.Content
          className={cn(layer.dialog, 'fixed left-1/2 top-1/2 flex -translate-x-1/2 -translate-y-1/2 flex-col overflow-hidden rounded-lg bg-white shadow-xl')}
          style={{ width: box.width, height: box.height }}
          aria-describedby={undefined}
          data-testid="nubo-popup"
          data-app-id={item.id}
        >
          <div className="flex h-10 shrink-0 items-center gap-2 border-b border-slate-200 px-3">
            <Dialog.Title className="min-w-0 flex-1 truncate text-sm font-medium text-slate-800">{title}</Dialog.Title>
            <button type="button" className="rounded p-1 text-slate-500 hover:bg-slate-100" aria-label={t('popup.close')} title={t('popup.close')}
              onClick={requestClose} data-testid="nubo-popup-close">
              <X className="size-4" />
            </button>
          </div>
          <div className="min-h-0 flex-1">
            <NuboAppHost item={item} askCloseRef={askClose} {...inputs}
              callbacks={{ ...callbacks, onClose, onTitleChange: (next) => { setTitle(next); callbacks?.onTitleChange?.(next); } }} />
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
