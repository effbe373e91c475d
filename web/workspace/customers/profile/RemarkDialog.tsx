// The remark-name dialog: pick a channel's name as a starting point or type one (30 characters at most).
import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { ContactScope } from '@/data/records';
import { capCodePoints } from '@/workspace/labels/label-rules';
import { CustomerAvatar } from '../CustomerAvatar';
import { REMARK_MAX_LENGTH } from './profile-rules';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';

interface Props {
  open: boolean;
  onOpenChange(open: boolean): void;
  initialDraft: string;
  scopes: ContactScope[];
  avatar: string;
  name: string;
  /** Saves the trimmed name; answers whether it was taken (else the dialog stays open). */
  onSave(name: string): Promise<boolean>;
}

export function RemarkDialog({ open, onOpenChange, initialDraft, scopes, avatar, name, onSave }: Props) {
  const { t } = useTranslation('crm');
  const [draft, setDraft] = useState(initialDraft);
  const [scopeId, setScopeId] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (!open) return;
    setDraft(initialDraft);
    setScopeId(null);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the draft starts again when the dialog opens, never under the user's typing.
  }, [open]);
  const save = async () => {
    setSaving(true);
    try {
      if (await onSave(draft.trim())) onOpenChange(false);
    } finally {
      setSaving(false);
    }
  };
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn(layer.dialog, 'fixed inset-0 bg-black/30')} />
        <Dialog.Content className={cn(layer.dialog, 'fixed left-1/2 top-1/2 w-[90vw] max-w-[520px] -translate-x-1/2 -translate-y-1/2 space-y-4 rounded-xl bg-white p-5 shadow-xl')} data-testid="crm-remark-dialog">
          <Dialog.Title className="text-base font-semibold text-slate-800">{t('profile.remark.dialogTitle')}</Dialog.Title>
          <Dialog.Description className="text-sm text-slate-500">{t('profile.remark.dialogDescription')}</Dialog.Description>
          {scopes.length ? (
            <div role="radiogroup" className="max-h-48 space-y-1 overflow-y-auto">
              {scopes.map((scope, index) => {
                const id = scope.id ?? scope.scopeId ?? String(index);
                return (
                  <label key={id} className="flex cursor-pointer items-center gap-2 rounded-md px-2 py-1.5 hover:bg-slate-50">
                    <input
                      type="radio"
                      name="remark-scope"
                      checked={scopeId === id}
                      onChange={() => {
                        setScopeId(id);
                        if (scope.name?.trim()) setDraft(capCodePoints(scope.name.trim(), REMARK_MAX_LENGTH));
                      }}
                    />
                    <CustomerAvatar avatar={avatar} name={name} sizeClass="size-7" />
                    <span className="truncate text-sm text-slate-700">{scope.name?.trim() || t('profile.remark.unnamedChannel')}</span>
                  </label>
                );
              })}
            </div>
          ) : (
            <p className="text-sm text-slate-500">{t('profile.remark.noScope')}</p>
          )}
          <label className="block space-y-1">
            <span className="text-sm font-medium text-slate-700">{t('profile.remark.label')}</span>
            <span className="flex items-center gap-3">
              <CustomerAvatar avatar={avatar} name={draft || name} sizeClass="size-12" />
              <input
                aria-label={t('profile.remark.inputAria')}
                className="min-w-0 flex-1 rounded-md border px-3 py-2 text-sm outline-none focus:border-blue-400"
                placeholder={t('profile.remark.placeholder')}
                value={draft}
                onChange={(event) => setDraft(capCodePoints(event.target.value, REMARK_MAX_LENGTH))}
                data-testid="crm-remark-input"
              />
            </span>
          </label>
          <div className="flex justify-end gap-2">
            <Dialog.Close className="rounded-md border px-3 py-1.5 text-sm text-slate-600 hover:bg-slate-50">{t('common.cancel')}</Dialog.Close>
            <button
              type="button"
              aria-label={t('profile.remark.saveAria')}
              className="rounded-md bg-blue-600 px-3 py-1.5 text-sm text-white disabled:opacity-50"
              disabled={saving || !draft.trim()}
              onClick={() => void save()}
              data-testid="crm-remark-save"
            >
              {t('profile.remark.saveButton')}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
