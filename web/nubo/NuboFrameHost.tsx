// One mini-app in a sandboxed frame of the workspace page, with its own host. The frame's requests are
// answered only while the frame shows this item, and only from the item's own origin. A page of the
// program's own origin also gets the host's API object as its `KovaAPI` once loaded (and the session
// token); a page of another origin talks through the bridge script only.
import { useEffect, useRef, useState, type MutableRefObject } from 'react';
import { useTranslation } from 'react-i18next';
import type { NuboHost, NuboHostItem } from './host/nubo-host';
import { startNuboFrameBridge } from './host/nubo-frame-bridge';
import { nuboFrameSource } from './nubo-frame-source';
import { closeAsker, createScreenHost, type NuboAskClose, type NuboScreenInputs } from './nubo-screen-host';

const NUBO_FRAME_SANDBOX = 'allow-same-origin allow-scripts allow-forms allow-popups allow-popups-to-escape-sandbox allow-pointer-lock allow-downloads';
const TAG = '[NUBO]';

interface Props extends NuboScreenInputs {
  item: NuboHostItem;
  /** Holds, while the page is shown, the function that asks it to close. */
  askCloseRef?: MutableRefObject<NuboAskClose | null>;
}

export function NuboFrameHost({ item, opener, activeRoomId, allNubos, callbacks, tenantCode, askCloseRef }: Props) {
  const { t } = useTranslation('nubo');
  const frame = useRef<HTMLIFrameElement>(null);
  const host = useRef<NuboHost | null>(null);
  const [loaded, setLoaded] = useState(false);
  const [attached, setAttached] = useState(false);
  const latest = useRef<NuboScreenInputs>({ opener, activeRoomId, allNubos, callbacks, tenantCode });
  latest.current = { opener, activeRoomId, allNubos, callbacks, tenantCode };
  const source = nuboFrameSource(item.url, window.location.origin);
  const sameOrigin = source?.origin === window.location.origin;

  useEffect(() => {
    const frameWindow = frame.current?.contentWindow;
    if (!source || !frameWindow) return;
    const created = createScreenHost(item, latest, sameOrigin);
    host.current = created;
    // Started before the page loads: the bridge script's early requests (an `init` while the page loads) are answered.
    const stop = startNuboFrameBridge(window, frameWindow, source.origin, created);
    if (askCloseRef) {
      askCloseRef.current = closeAsker(created, (eventName, payload) =>
        frameWindow.postMessage({ __kovaNuboBridge: true, type: 'event', eventName, payload }, source.origin));
    }
    return () => {
      stop();
      created.dispose();
      if (host.current === created) host.current = null;
      if (askCloseRef?.current) askCloseRef.current = null;
    };
  }, [item, source?.href, source?.origin]); // eslint-disable-line react-hooks/exhaustive-deps

  const onLoad = () => {
    setLoaded(true);
    const frameWindow = frame.current?.contentWindow;
    const current = host.current;
    if (!frameWindow || !current || !source) return;
    try {
      if (sameOrigin) {
        (frameWindow as Window & { KovaAPI?: unknown }).KovaAPI = current.api;
        setAttached(true);
      } else {
        frameWindow.postMessage({ __kovaNuboHost: true, type: 'init-payload', payload: current.initPayload() }, source.origin);
      }
    } catch (error) {
      console.warn(TAG, 'error attachKovaApiToIframe', error);
      setAttached(false);
    }
  };

  const reload = () => {
    setLoaded(false);
    setAttached(false);
    try {
      frame.current?.contentWindow?.location.reload();
    } catch (error) {
      console.warn(TAG, 'mini-app reload failed', error);
    }
  };

  if (!source) return <p className="p-4 text-sm text-slate-500" data-testid="nubo-frame-refused">{t('host.unsupportedUrl')}</p>;
  return (
    <div className="relative flex h-full w-full flex-col" data-testid="nubo-frame-host" data-app-id={item.id} data-attached={attached}>
      {sameOrigin && loaded && !attached && (
        <div className="flex shrink-0 items-center justify-between bg-amber-50 px-3 py-1 text-xs text-amber-800" data-testid="nubo-bridge-not-ready">
          <span>{t('host.bridgeNotReady')}</span>
          <button type="button" className="rounded px-2 py-0.5 underline" onClick={reload}>{t('host.reload')}</button>
        </div>
      )}
      <div className="relative min-h-0 flex-1">
        <iframe ref={frame} src={source.href} title={item.title || item.name} className="nubo-host-iframe h-full w-full border-0" sandbox={NUBO_FRAME_SANDBOX}
          allow="clipboard-read; clipboard-write; microphone; camera; autoplay" onLoad={onLoad} data-testid="nubo-frame" />
        {!loaded && <div className="absolute inset-0 flex items-center justify-center bg-white text-sm text-slate-500">{t('host.loading')}</div>}
      </div>
    </div>
  );
}
