// Stickers, template cards and locations.
import { useEffect, useState } from 'react';
import type { TemplateAction } from '@/data/content';
import { resolveStickerImage } from '@/data/stickers';
import { safeTarget } from '../../markdown/targets';
import { ResolvedImage } from '../../media';
import type { MessageBubble } from '../../previews/message-bubble';
import { STICKER_SIZE } from '../bubble-sizes';

/** A sticker sent without an address: its picture from the sticker's package. */
function usePackagedSticker(url: string, packageId: string | undefined, stickerId: string | undefined): string {
  const [found, setFound] = useState<{ key: string; url: string } | null>(null);
  const key = url || !packageId || !stickerId ? '' : `${packageId}:${stickerId}`;
  useEffect(() => {
    if (!key) return;
    let live = true;
    void resolveStickerImage(packageId!, stickerId!)
      .then((resolved) => live && resolved && setFound({ key, url: resolved }))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [key, packageId, stickerId]);
  return url || (found?.key === key ? found.url : '');
}

export function StickerBubble({ bubble }: { bubble: Extract<MessageBubble, { type: 'sticker' }> }) {
  const url = usePackagedSticker(bubble.stickerUrl, bubble.pkgId, bubble.stickerId);
  return (
    <div style={{ width: STICKER_SIZE, height: STICKER_SIZE }} data-testid="message-list-sticker">
      <ResolvedImage fileId={bubble.fileId} primary={url} className="h-full w-full object-contain" loading="lazy" decoding="async" />
    </div>
  );
}

const TRANSFER_TITLES = new Set(['服務換手', '服務換手申請', '服務換手已取消', '服務已接手']);

export function TemplateBubble({ bubble, onAction }: { bubble: Extract<MessageBubble, { type: 'template' }>; onAction?: (action: TemplateAction) => void }) {
  const transfer = TRANSFER_TITLES.has(bubble.title.trim());
  const actions = transfer ? [] : (bubble.actions ?? []).slice(0, 3);
  const run = (action: TemplateAction) => {
    onAction?.(action);
    const target = action.href ? safeTarget(action.href, 'link') : undefined;
    if (target) window.open(target.href, '_blank', 'noopener,noreferrer');
  };
  return (
    <div className="relative w-64 overflow-hidden rounded-lg border border-slate-200 bg-white" data-testid="message-list-template">
      {bubble.coverUrl && <ResolvedImage primary={bubble.coverUrl} className="h-32 w-full object-cover" loading="lazy" decoding="async" />}
      <div className="p-3">
        <div className="text-sm font-medium text-slate-800">{bubble.title}</div>
        {bubble.description && <div className="mt-1 whitespace-pre-wrap text-xs text-slate-500">{bubble.description}</div>}
      </div>
      {bubble.statusBadge && (
        <span
          className={
            transfer
              ? 'absolute right-3 top-3 rotate-12 rounded border-2 border-rose-400 px-2 py-0.5 text-xs font-semibold text-rose-500'
              : 'mx-3 mb-2 inline-block rounded bg-slate-100 px-2 py-0.5 text-xs text-slate-600'
          }
          data-testid="message-list-template-badge"
        >
          {bubble.statusBadge.text}
        </span>
      )}
      {actions.length > 0 && (
        <div className="flex flex-col border-t border-slate-100">
          {actions.map((action) => (
            <button key={action.id} type="button" className="px-3 py-2 text-sm text-sky-600 hover:bg-slate-50" onClick={() => run(action)}>
              {action.label ?? action.text}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function LocationBubble({ bubble }: { bubble: Extract<MessageBubble, { type: 'location' }> }) {
  return (
    <div className="w-64 overflow-hidden rounded-lg border border-slate-200 bg-white" data-testid="message-list-location">
      {bubble.mapPreviewUrl && <ResolvedImage primary={bubble.mapPreviewUrl} className="h-32 w-full object-cover" loading="lazy" decoding="async" />}
      <div className="p-3">
        {bubble.title && <div className="text-sm font-medium text-slate-800">{bubble.title}</div>}
        {bubble.address && <div className="text-xs text-slate-500">{bubble.address}</div>}
      </div>
    </div>
  );
}
