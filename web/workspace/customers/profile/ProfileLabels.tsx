// The "標籤" block of the profile: the customer's labels as coloured chips, and while editing the draft
// with remove buttons, the tag field and the label browser.
import { X } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { TagDrawer } from '@/workspace/labels/TagDrawer';
import { TagInput } from '@/workspace/labels/TagInput';
import type { LabelOption } from '@/workspace/labels/label-rules';
import type { ProfileLabels as Labels } from './use-profile-labels';

function Chip({ label, onRemove, removeLabel }: { label: LabelOption; onRemove?(): void; removeLabel?: string }) {
  const color = label.color ?? '#475569';
  return (
    <span
      className="inline-flex max-w-full items-center gap-1 rounded-full border px-2 py-0.5 text-xs"
      style={{ color, backgroundColor: `${color}15`, borderColor: `${color}40` }}
      data-testid="crm-profile-label"
    >
      <span className="truncate">{label.name}</span>
      {onRemove ? (
        <button type="button" aria-label={removeLabel} onClick={onRemove} className="rounded-full hover:bg-black/5">
          <X className="size-3" />
        </button>
      ) : null}
    </span>
  );
}

export function ProfileLabelsBlock({ labels, editable }: { labels: Labels; editable: boolean }) {
  const { t } = useTranslation('crm');
  const [drawerOpen, setDrawerOpen] = useState(false);
  const shown = labels.editing ? labels.draft : labels.labels;
  const names = labels.draft.map((l) => l.name);
  return (
    <section className="space-y-2" data-testid="crm-profile-labels">
      <div className="flex items-center justify-between">
        <h4 className="text-sm font-semibold text-slate-700">{t('profile.tags.title')}</h4>
        {editable ? (
          labels.editing ? (
            <span className="flex gap-2 text-xs">
              <button type="button" className="text-slate-500 hover:text-slate-800" onClick={labels.cancel} disabled={labels.saving}>
                {t('common.cancel')}
              </button>
              <button type="button" className="font-medium text-blue-600 hover:text-blue-800 disabled:opacity-50" onClick={() => void labels.save()} disabled={labels.saving} data-testid="crm-profile-labels-save">
                {labels.saving ? t('common.saving') : t('common.save')}
              </button>
            </span>
          ) : (
            <button type="button" className="text-xs text-blue-600 hover:text-blue-800" onClick={labels.startEditing} data-testid="crm-profile-labels-edit">
              {t('common.edit')}
            </button>
          )
        ) : null}
      </div>
      {shown.length ? (
        <div className="flex flex-wrap gap-1.5">
          {shown.map((label) => (
            <Chip key={label.id} label={label} onRemove={labels.editing ? () => labels.remove(label.id) : undefined} removeLabel={t('profile.tags.removeAria', { name: label.name })} />
          ))}
        </div>
      ) : (
        <p className="text-xs text-slate-400">{t('profile.tags.empty')}</p>
      )}
      {labels.editing ? (
        <div className="space-y-1">
          <TagInput
            allTags={labels.catalogue}
            selectedTags={names}
            onTagAdd={(name) => labels.addNames([name])}
            onBrowseClick={() => setDrawerOpen(true)}
            placeholder={t('profile.tags.placeholder')}
          />
          <div className="flex justify-between text-[11px] text-slate-400">
            <span>{t('profile.tags.keyboardHint')}</span>
            <span>{t('profile.tags.count', { count: names.length })}</span>
          </div>
          <TagDrawer open={drawerOpen} onOpenChange={setDrawerOpen} allTags={labels.catalogue} selectedTags={names} onConfirm={(picked) => labels.addNames(picked)} />
        </div>
      ) : null}
    </section>
  );
}
