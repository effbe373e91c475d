// One mini-app in a sandboxed frame of the workspace page, with its own host: the frame's requests are
// answered only while the frame shows this item, and only from the item's own origin.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { NuboHostItem } from './host/nubo-host';
import { startNuboFrameBridge } from './host/nubo-frame-bridge';
import { nuboFrameSource } from './nubo-frame-source';
import { createScreenHost, type NuboScreenInputs } from './nubo-screen-host';

const NUBO_FRAME_SANDBOX = 'allow-same-origin allow-scripts allow-forms allow-popups allow-popups-to-escape-sandbox allow-pointer-lock allow-downloads';

interface Props extends NuboScreenInputs {
  item: NuboHostItem;
}

export function NuboFrameHost({ item, opener, getRoom, callbacks }: Props) {
  const { t } = useTranslation('nubo');
  const frame = useRef<HTMLIFrameElement>(null);
  const [loaded, setLoaded] = useState(false);
  const latest = useRef<NuboScreenInputs>({ opener, getRoom, callbacks });
  latest.current = { opener, getRoom, callbacks };
  const source = nuboFrameSource(item.url, window.location.origin);

  useEffect(() => {
    const frameWindow = frame.current?.contentWindow;
    if (!source || !frameWindow) return;
    const host = createScreenHost(item, latest, source.origin === window.location.origin);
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
