// A mini-app where the screen shows it, in the hosting mode its address calls for: a frame, or a child
// webview laid over this place.
import type { MutableRefObject } from 'react';
import { hasNativeBridge } from '@/framework';
import { NuboChildWebviewHost } from './childview/NuboChildWebviewHost';
import type { NuboHostItem } from './host/nubo-host';
import { NuboFrameHost } from './NuboFrameHost';
import { resolveNuboHosting } from './nubo-host-mode';
import type { NuboAskClose, NuboScreenInputs } from './nubo-screen-host';

interface Props extends NuboScreenInputs {
  item: NuboHostItem & { hostMode?: string };
  askCloseRef?: MutableRefObject<NuboAskClose | null>;
}

export function NuboAppHost({ item, askCloseRef, ...inputs }: Props) {
  const hosting = resolveNuboHosting(item, { inShell: hasNativeBridge(), pageOrigin: window.location.origin });
  if (hosting === 'child-webview') return <NuboChildWebviewHost item={item} askCloseRef={askCloseRef} {...inputs} />;
  return <NuboFrameHost item={item} askCloseRef={askCloseRef} {...inputs} />;
}
