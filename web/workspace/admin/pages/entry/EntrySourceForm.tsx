// The form of a new or edited entry source. Checks run on save; a refused save keeps what was typed.
import { ArrowLeft, ChevronDown, ChevronRight } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import { NAME_LIMIT, SOURCE_TYPES, draftProblems, todayText, type EntryDraft } from './entry-rules';

const input = 'w-full rounded-md border px-2 py-1.5 text-sm';

function Field({ label, required, hint, problem, children }: { label: string; required?: boolean; hint?: string; problem?: string; children: ReactNode }) {
  return (
    <label className="flex flex-col gap-1 text-sm text-slate-700">
      <span>
        {label}
        {required ? <span className="ml-0.5 text-red-500">{'*'}</span> : null}
      </span>
      {children}
      {problem ? <span className="text-xs text-red-600" role="alert">{problem}</span> : hint ? <span className="text-xs text-slate-400">{hint}</span> : null}
    </label>
  );
}

interface Props {
  initial: EntryDraft;
  saving: boolean;
  onCancel(): void;
  onSave(draft: EntryDraft): void;
}

export function EntrySourceForm({ initial, saving, onCancel, onSave }: Props) {
  const { t } = useTranslation('tenant');
  const [draft, setDraft] = useState(initial);
  const [problems, setProblems] = useState<ReturnType<typeof draftProblems>>({});
  const [advanced, setAdvanced] = useState(true);
  const set = <K extends keyof EntryDraft>(key: K, value: EntryDraft[K]) => setDraft((d) => ({ ...d, [key]: value }));
  const save = () => {
    const found = draftProblems(draft);
    setProblems(found);
    if (Object.keys(found).length === 0) onSave(draft);
  };
  const problem = (field: 'name' | 'type') => (problems[field] ? t(`entryReasons.validation.${problems[field]}`) : undefined);

  return (
    <div className="space-y-4 p-4" data-testid="entry-form">
      <header className="flex items-start gap-2">
        <button type="button" className="rounded p-1 text-slate-500 hover:bg-slate-100" aria-label={t('entryReasons.actions.cancel')} onClick={onCancel}>
          <ArrowLeft className="size-4" />
        </button>
        <div>
          <h3 className="text-base font-semibold text-slate-900">{draft.id ? t('entryReasons.form.editTitle') : t('entryReasons.form.createTitle')}</h3>
          <p className="text-xs text-slate-500">{t('entryReasons.form.subtitle')}</p>
        </div>
      </header>
      <section className="grid gap-3">
        <h4 className="text-sm font-semibold text-slate-700">{t('entryReasons.form.sections.basicInfo')}</h4>
        <Field label={t('entryReasons.form.fields.name')} required hint={t('entryReasons.form.hints.name')} problem={problem('name')}>
          <input className={input} maxLength={NAME_LIMIT} value={draft.name} placeholder={t('entryReasons.form.placeholders.name')} onChange={(e) => set('name', e.target.value)} data-testid="entry-form-name" />
        </Field>
        <Field label={t('entryReasons.form.fields.type')} required problem={problem('type')}>
          <select className={input} value={draft.type} onChange={(e) => set('type', e.target.value as EntryDraft['type'])} data-testid="entry-form-type">
            <option value="">{t('entryReasons.form.placeholders.type')}</option>
            {SOURCE_TYPES.map((type) => <option key={type} value={type}>{t(`entryReasons.sourceType.${type}`)}</option>)}
          </select>
        </Field>
        <Field label={t('entryReasons.form.fields.description')}>
          <textarea className={cn(input, 'min-h-16')} value={draft.notes} placeholder={t('entryReasons.form.placeholders.description')} onChange={(e) => set('notes', e.target.value)} data-testid="entry-form-notes" />
        </Field>
        <Field label={t('entryReasons.form.fields.businessId')} hint={t('entryReasons.form.hints.businessId')}>
          <input className={input} value={draft.businessId} placeholder={t('entryReasons.form.placeholders.businessId')} onChange={(e) => set('businessId', e.target.value)} data-testid="entry-form-business" />
        </Field>
      </section>
      <section className="grid gap-3">
        <button type="button" className="flex items-center gap-1 text-left text-sm font-semibold text-slate-700" onClick={() => setAdvanced(!advanced)} aria-expanded={advanced}>
          {advanced ? <ChevronDown className="size-4" /> : <ChevronRight className="size-4" />}
          {t('entryReasons.form.sections.advanced')}
        </button>
        {advanced ? (
          <div className="grid gap-2">
            <span className="text-sm text-slate-700">{t('entryReasons.form.fields.validity')}</span>
            <div className="flex gap-4 text-sm">
              {(['permanent', 'range'] as const).map((mode) => (
                <label key={mode} className="flex items-center gap-1">
                  <input type="radio" name="entry-validity" checked={draft.validity === mode} onChange={() => setDraft((d) => ({ ...d, validity: mode, validTo: mode === 'permanent' ? '' : d.validTo }))} data-testid={`entry-form-validity-${mode}`} />
                  {t(mode === 'range' ? 'entryReasons.form.validity.specificDate' : 'entryReasons.form.validity.permanent')}
                </label>
              ))}
            </div>
            {draft.validity === 'range' ? (
              <input type="date" className={input} min={todayText()} value={draft.validTo} onChange={(e) => set('validTo', e.target.value)} data-testid="entry-form-valid-to" />
            ) : null}
            <p className="text-xs text-slate-400">{draft.validity === 'range' ? t('entryReasons.form.validity.specificDateHint') : t('entryReasons.form.validity.permanentHint')}</p>
          </div>
        ) : null}
      </section>
      <div className="flex justify-end gap-2">
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={onCancel}>
          {t('entryReasons.actions.cancel')}
        </button>
        <button type="button" className={buttonVariants({ size: 'sm' })} disabled={saving} onClick={save} data-testid="entry-form-save">
          {saving ? t('entryReasons.actions.saving') : t('entryReasons.actions.save')}
        </button>
      </div>
    </div>
  );
}
