// The emoji and sticker picker above the composer: the emoji tab, the overview of the sticker
// packages and one tab per package. Choosing an emoji or a sticker closes it (the composer does).
import { cn } from '@/ui/cn';
import { forwardRef, useCallback, useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { StickerPackage } from '@/data/stickers';
import { EMOJI_GROUPS } from './emoji-list';
import { packageIconUrl, useStickerPackages, type ShownSticker, type StickerGrid } from './use-sticker-packages';

export interface EmojiStickerPickerProps {
  onEmoji(emoji: string): void;
  onSticker(sticker: ShownSticker): void;
}

type Tab = { kind: 'emoji' } | { kind: 'overview' } | { kind: 'package'; id: string };

function TabButton({ active, onClick, testId, packageId, children }: { active: boolean; onClick(): void; testId: string; packageId?: string; children: ReactNode }) {
  return (
    <button
      type="button"
      data-testid={testId}
      data-package-id={packageId}
      className={cn('flex shrink-0 items-center gap-1 rounded-md px-2 py-1 text-sm', active ? 'bg-slate-200 font-medium' : 'hover:bg-slate-100')}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

function PackageIcon({ pack, grid }: { pack: StickerPackage; grid?: StickerGrid }) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void packageIconUrl(pack, grid).then((u) => live && setUrl(u));
    return () => {
      live = false;
    };
  }, [pack, grid]);
  return url ? <img src={url} alt="" className="size-6 object-contain" /> : null;
}

export const EmojiStickerPicker = forwardRef<HTMLDivElement, EmojiStickerPickerProps>(function EmojiStickerPicker({ onEmoji, onSticker }, ref) {
  const { t } = useTranslation('chat');
  const [tab, setTab] = useState<Tab>({ kind: 'emoji' });
  const onError = useCallback((text: string | null, fallbackKey: string) => toast.error(text || t(fallbackKey)), [t]);
  const stickers = useStickerPackages(onError);
  const nameOf = (pack: StickerPackage) => pack.name || t('composer.stickers.defaultName');

  const openPackage = (id: string) => {
    setTab({ kind: 'package', id });
    stickers.open(id);
  };

  const packagePanel = (pack: StickerPackage) => {
    const grid = stickers.grids[pack.id];
    if (grid) {
      return (
        <div className="grid grid-cols-[repeat(auto-fill,minmax(5rem,1fr))] gap-2 p-3">
          {grid.stickers.map((s) => (
            <button key={s.id} type="button" data-testid="composer-sticker" className="rounded-md p-1 hover:bg-slate-100" onClick={() => onSticker(s)}>
              <img src={s.url} alt="" className="mx-auto size-16 object-contain" />
            </button>
          ))}
        </div>
      );
    }
    if (stickers.isDownloaded(pack.id)) return null;
    return (
      <div className="flex flex-col items-center gap-3 p-6">
        <PackageIcon pack={pack} />
        <span className="text-sm text-slate-600">{nameOf(pack)}</span>
        <button
          type="button"
          data-testid="composer-sticker-download"
          disabled={!!stickers.downloading[pack.id]}
          className="rounded-md bg-blue-500 px-4 py-1.5 text-sm text-white hover:bg-blue-600 disabled:opacity-50"
          onClick={() => void stickers.download(pack.id)}
        >
          {t('composer.stickers.download')}
        </button>
      </div>
    );
  };

  const current = tab.kind === 'package' ? stickers.packages?.find((p) => p.id === tab.id) : undefined;
  return (
    <div
      ref={ref}
      data-testid="composer-picker"
      className="flex h-[420px] w-full flex-col overflow-hidden rounded-xl border border-slate-200 bg-white shadow-xl"
    >
      <div className="flex gap-1 overflow-x-auto border-b border-slate-100 p-1.5">
        <TabButton active={tab.kind === 'emoji'} testId="composer-picker-tab-emoji" onClick={() => setTab({ kind: 'emoji' })}>
          {t('composer.emoji')}
        </TabButton>
        <TabButton active={tab.kind === 'overview'} testId="composer-picker-tab-stickers" onClick={() => setTab({ kind: 'overview' })}>
          {t('composer.stickers.overview')}
        </TabButton>
        {stickers.packages?.map((pack) => (
          <TabButton key={pack.id} active={tab.kind === 'package' && tab.id === pack.id} testId="composer-picker-tab-package" packageId={pack.id} onClick={() => openPackage(pack.id)}>
            <PackageIcon pack={pack} grid={stickers.grids[pack.id]} />
            <span className="max-w-24 truncate">{nameOf(pack)}</span>
          </TabButton>
        ))}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto">
        {tab.kind === 'emoji' &&
          EMOJI_GROUPS.map((group) => (
            <section key={group.titleKey} className="px-3 pt-3">
              <h3 className="mb-1 text-xs font-medium text-slate-500">{t(group.titleKey)}</h3>
              <div className="grid grid-cols-[repeat(auto-fill,minmax(2.25rem,1fr))]">
                {group.emoji.map((emoji) => (
                  <button key={emoji} type="button" data-testid="composer-emoji" className="rounded-md p-1 text-2xl hover:bg-slate-100" onClick={() => onEmoji(emoji)}>
                    {emoji}
                  </button>
                ))}
              </div>
            </section>
          ))}
        {tab.kind === 'overview' && (
          <div className="grid grid-cols-[repeat(auto-fill,minmax(7rem,1fr))] gap-2 p-3">
            {stickers.packages?.map((pack) => (
              <button key={pack.id} type="button" data-testid="composer-sticker-package" className="flex flex-col items-center gap-1 rounded-md p-2 hover:bg-slate-100" onClick={() => openPackage(pack.id)}>
                <PackageIcon pack={pack} grid={stickers.grids[pack.id]} />
                <span className="max-w-full truncate text-xs text-slate-600">{nameOf(pack)}</span>
              </button>
            ))}
          </div>
        )}
        {current && packagePanel(current)}
      </div>
    </div>
  );
});
