// One mini-app in a child webview laid over this element's place in the page, with its own host.
import { useEffect, useMemo, useRef, type MutableRefObject } from 'react';
import { useTranslation } from 'react-i18next';
import type { NuboHostItem } from '../host/nubo-host';
import { closeAsker, createScreenHost, type NuboAskClose, type NuboScreenInputs } from '../nubo-screen-host';
import { nuboChildWebviewLabel } from './child-webview-label';
import { nuboChildWebviewManager } from './child-webview-manager';
import { useChildWebviewGlue, type ChildWebviewParking } from './use-child-webview-glue';

interface Props extends NuboScreenInputs {
  item: NuboHostItem;
  /** Holds, while the page is shown, the function that asks it to close. */
  askCloseRef?: MutableRefObject<NuboAskClose | null>;
  /** Given by a screen that shows the page again after this place went: it is then only parked. */
  parking?: ChildWebviewParking;
}

export function NuboChildWebviewHost({ item, askCloseRef, parking, ...inputs }: Props) {
  const { t } = useTranslation('nubo');
  const element = useRef<HTMLDivElement>(null);
  const latest = useRef<NuboScreenInputs>(inputs);
  latest.current = inputs;
  // A page of another site: never given the session token.
  const router = useMemo(() => createScreenHost(item, latest, false), [item]);
  useEffect(() => () => router.dispose(), [router]);
  const label = nuboChildWebviewLabel(item.id);
  useEffect(() => {
    if (!askCloseRef) return undefined;
    const ask = closeAsker(router, (eventName, payload) => void nuboChildWebviewManager.emit(label, eventName, payload));
    askCloseRef.current = ask;
    return () => {
      if (askCloseRef.current === ask) askCloseRef.current = null;
    };
  }, [router, label, askCloseRef]);
  const status = useChildWebviewGlue({ element, label, url: item.url, router, parking });

  return (
    <div ref={element} className="nubo-child-webview-host relative h-full w-full" data-testid="nubo-child-webview-host" data-app-id={item.id}
      data-label={label} data-state={status.state}>
      {status.state === 'loading' && <p className="p-4 text-sm text-slate-500">{t('host.childWebviewLoading')}</p>}
      {status.state === 'error' && (
        <div className="p-4 text-sm text-red-600" role="alert">
          <p>{t('host.childWebviewError')}</p>
          <p className="mt-1 text-xs text-slate-500">{status.message}</p>
        </div>
      )}
    </div>
  );
}
