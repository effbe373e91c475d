// A mini-app where the screen shows it, in the hosting mode its address calls for: a frame, or a child
// webview laid over this place.
import type { MutableRefObject } from 'react';
import { hasNativeBridge } from '@/framework';
import { NuboChildWebviewHost } from './childview/NuboChildWebviewHost';
import type { ChildWebviewParking } from './childview/use-child-webview-glue';
import type { NuboHostItem } from './host/nubo-host';
import { NuboFrameHost } from './NuboFrameHost';
import { resolveNuboHosting } from './nubo-host-mode';
import type { NuboAskClose, NuboScreenInputs } from './nubo-screen-host';

interface Props extends NuboScreenInputs {
  item: NuboHostItem & { hostMode?: string };
  askCloseRef?: MutableRefObject<NuboAskClose | null>;
  /** Given by a screen that shows the app again after this place went: a child webview is then kept (hidden)
   * with its page; a frame, part of this page, goes with it. */
  parking?: ChildWebviewParking;
}

export function NuboAppHost({ item, askCloseRef, parking, ...inputs }: Props) {
  const hosting = resolveNuboHosting(item, { inShell: hasNativeBridge(), pageOrigin: window.location.origin });
  if (hosting === 'child-webview') return <NuboChildWebviewHost item={item} askCloseRef={askCloseRef} parking={parking} {...inputs} />;
  return <NuboFrameHost item={item} askCloseRef={askCloseRef} {...inputs} />;
}
