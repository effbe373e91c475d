// The create or edit form of a label: name, description and colour (a palette swatch or any colour).
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import { PALETTE } from './tag-rules';
import type { TagFields } from './tags-data';

interface Props {
  editing: boolean;
  fields: TagFields;
  busy: boolean;
  onChange(fields: TagFields): void;
  onSave(): void;
  onCancel(): void;
}

const input = 'w-full rounded-md border px-2 py-1.5 text-sm';

export function TagForm({ editing, fields, busy, onChange, onSave, onCancel }: Props) {
  const { t } = useTranslation('tenant');
  const set = (patch: Partial<TagFields>) => onChange({ ...fields, ...patch });
  return (
    <div className="grid gap-2 rounded-lg border bg-slate-50 p-3" data-testid="tags-form">
      <label className="grid gap-1 text-sm text-slate-700">
        {t('tagsTab.form.nameLabel')}
        <input className={input} value={fields.name} placeholder={t('tagsTab.placeholder.name')} onChange={(e) => set({ name: e.target.value })} data-testid="tags-form-name" />
      </label>
      <label className="grid gap-1 text-sm text-slate-700">
        {t('tagsTab.form.descriptionLabel')}
        <input className={input} value={fields.description} placeholder={t('tagsTab.placeholder.description')} onChange={(e) => set({ description: e.target.value })} data-testid="tags-form-description" />
      </label>
      <div className="grid gap-1 text-sm text-slate-700">
        {t('tagsTab.form.colorLabel')}
        <div className="flex flex-wrap items-center gap-2">
          {PALETTE.map((colour) => (
            <button
              key={colour}
              type="button"
              className={cn('size-6 rounded-full border-2', fields.color.toLowerCase() === colour ? 'border-slate-800' : 'border-white')}
              style={{ background: colour }}
              aria-label={t('tagsTab.form.pickColor', { color: colour })}
              aria-pressed={fields.color.toLowerCase() === colour}
              onClick={() => set({ color: colour })}
              data-testid={`tags-form-colour-${colour.slice(1)}`}
            />
          ))}
          <label className="flex items-center gap-1 text-xs text-slate-500">
            {t('tagsTab.form.customColor')}
            <input type="color" value={fields.color} onChange={(e) => set({ color: e.target.value })} />
          </label>
        </div>
      </div>
      <div className="flex justify-end gap-2">
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={onCancel}>
          {t('tagsTab.actions.cancel')}
        </button>
        <button type="button" className={buttonVariants({ size: 'sm' })} disabled={busy} onClick={onSave} data-testid="tags-form-save">
          {editing ? t('tagsTab.actions.saveEdit') : t('tagsTab.actions.save')}
        </button>
      </div>
    </div>
  );
}
