// The label browser, opening from the right: every label of the catalogue, pick several, confirm once.
// A confirmation that fails keeps the picked labels, so the user can try again without picking anew.
import * as Dialog from '@radix-ui/react-dialog';
import { Check, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { colorOfLabel, type LabelOption } from './label-rules';
import { layer } from '@/ui/layers';
import { cn } from '@/ui/cn';

export interface TagDrawerProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  allTags: LabelOption[];
  selectedTags: string[];
  onConfirm(names: string[]): void | Promise<void>;
  maxTags?: number;
}

export function TagDrawer({ open, onOpenChange, allTags, selectedTags, onConfirm, maxTags }: TagDrawerProps) {
  const { t } = useTranslation('crm');
  const [pending, setPending] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (open) setPending([]);
  }, [open]);

  const count = selectedTags.length + pending.length;
  const full = maxTags !== undefined && count >= maxTags;

  const toggle = (name: string) => {
    if (pending.includes(name)) setPending(pending.filter((n) => n !== name));
    else if (!full) setPending([...pending, name]);
  };

  const confirm = async () => {
    if (pending.length === 0) {
      onOpenChange(false);
      return;
    }
    setBusy(true);
    try {
      await onConfirm(pending);
      setPending([]);
      onOpenChange(false);
    } catch (error) {
      console.warn('[TagDrawer] confirm failed', error);
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn('fixed inset-0 bg-black/30', layer.dialog)} />
        <Dialog.Content className={cn(layer.dialog, 'fixed inset-y-0 right-0 flex w-96 max-w-full flex-col bg-white shadow-xl')} data-testid="tag-drawer">
          <div className="flex items-start justify-between border-b border-slate-100 p-4">
            <div>
              <Dialog.Title className="text-base font-semibold">{t('tagDrawer.title')}</Dialog.Title>
              <Dialog.Description className="text-xs text-slate-500">{t('tagDrawer.description')}</Dialog.Description>
            </div>
            <Dialog.Close aria-label={t('common.close')} title={t('common.close')} className="text-slate-400 hover:text-slate-600">
              <X className="size-4" />
            </Dialog.Close>
          </div>
          <div className="flex-1 space-y-1 overflow-y-auto p-3">
            {allTags.map((tag, index) => {
              const chosen = selectedTags.includes(tag.name);
              const picked = pending.includes(tag.name);
              return (
                <button
                  key={tag.id}
                  type="button"
                  data-testid="tag-drawer-item"
                  aria-pressed={picked}
                  disabled={chosen || (full && !picked)}
                  className="flex w-full items-center gap-2 rounded-md px-3 py-2 text-left text-sm hover:bg-slate-50 disabled:opacity-60"
                  onClick={() => toggle(tag.name)}
                >
                  <span className="size-2.5 shrink-0 rounded-full" style={{ backgroundColor: colorOfLabel(tag, index) }} />
                  <span className="min-w-0 flex-1">
                    <span className="block truncate">{tag.name}</span>
                    {tag.description && <span className="block truncate text-xs text-slate-400">{tag.description}</span>}
                  </span>
                  {chosen && <Check className="size-4 text-emerald-600" />}
                  {picked && <Check className="size-4 text-indigo-600" />}
                </button>
              );
            })}
          </div>
          <div className="space-y-2 border-t border-slate-100 p-4">
            <div className="flex items-center justify-between text-xs text-slate-500">
              <span>{full ? t('tagDrawer.limitReached') : t('tagDrawer.multiSelectHint')}</span>
              <span data-testid="tag-drawer-count">
                {maxTags !== undefined ? t('tagDrawer.countWithLimit', { count, limit: maxTags }) : t('tagDrawer.count', { count })}
              </span>
            </div>
            <div className="flex justify-end gap-2">
              <button type="button" className="rounded-md border border-slate-200 px-3 py-1.5 text-sm" onClick={() => onOpenChange(false)}>
                {t('common.cancel')}
              </button>
              <button
                type="button"
                data-testid="tag-drawer-confirm"
                disabled={pending.length === 0 || busy}
                className="rounded-md bg-indigo-600 px-3 py-1.5 text-sm text-white disabled:opacity-50"
                onClick={() => void confirm()}
              >
                {busy ? t('common.processing') : t('common.confirm')}
              </button>
            </div>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
