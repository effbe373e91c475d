// One mini-app in a sandboxed frame of the workspace page, with its own host: the frame's requests are
// answered only while the frame shows this item, and only from the item's own origin.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useAuthStore } from '@/auth/auth-store';
import { createNuboHost, type NuboHostCallbacks, type NuboHostItem, type NuboRoomStatus } from './host/nubo-host';
import type { NuboOpener } from './host/nubo-opener';
import { buildNuboProfile } from './host/nubo-profile';
import { startNuboFrameBridge } from './host/nubo-frame-bridge';
import { nuboFrameSource } from './nubo-frame-source';

const NUBO_FRAME_SANDBOX = 'allow-same-origin allow-scripts allow-forms allow-popups allow-popups-to-escape-sandbox allow-pointer-lock allow-downloads';

interface Props {
  item: NuboHostItem;
  opener: NuboOpener;
  getRoom?(roomId: string): NuboRoomStatus | undefined;
  callbacks?: NuboHostCallbacks;
}

export function NuboFrameHost({ item, opener, getRoom, callbacks }: Props) {
  const { t } = useTranslation('nubo');
  const frame = useRef<HTMLIFrameElement>(null);
  const [loaded, setLoaded] = useState(false);
  // The host reads the latest of these on every call, so a refreshed room is seen without a new host.
  const latest = useRef({ opener, getRoom, callbacks });
  latest.current = { opener, getRoom, callbacks };
  const source = nuboFrameSource(item.url, window.location.origin);

  useEffect(() => {
    const frameWindow = frame.current?.contentWindow;
    if (!source || !frameWindow) return;
    const { user, token } = useAuthStore.getState();
    const host = createNuboHost({
      nuboItem: item,
      getOpener: () => latest.current.opener,
      getRoom: (roomId) => latest.current.getRoom?.(roomId),
      profile: buildNuboProfile(user, token, source.origin === window.location.origin),
      callbacks: {
        onClose: () => latest.current.callbacks?.onClose?.(),
        onTitleChange: (title) => latest.current.callbacks?.onTitleChange?.(title),
        onUnreadChange: (count) => latest.current.callbacks?.onUnreadChange?.(count),
        onBadgeStateChange: (shown) => latest.current.callbacks?.onBadgeStateChange?.(shown),
        onSendMessage: (request) => latest.current.callbacks?.onSendMessage?.(request),
      },
    });
    return startNuboFrameBridge(window, frameWindow, source.origin, host);
  }, [item, source?.href, source?.origin]); // eslint-disable-line react-hooks/exhaustive-deps

  if (!source) return <p className="p-4 text-sm text-slate-500" data-testid="nubo-frame-refused">{t('host.unsupportedUrl')}</p>;
  return (
    <div className="relative h-full w-full" data-testid="nubo-frame-host" data-app-id={item.id}>
      <iframe ref={frame} src={source.href} title={item.title || item.name} className="nubo-host-iframe h-full w-full border-0" sandbox={NUBO_FRAME_SANDBOX}
        allow="clipboard-read; clipboard-write; microphone; camera; autoplay" onLoad={() => setLoaded(true)} data-testid="nubo-frame" />
      {!loaded && <div className="absolute inset-0 flex items-center justify-center bg-white text-sm text-slate-500">{t('host.loading')}</div>}
    </div>
  );
}
