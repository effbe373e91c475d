// "監控規則配置": the rules as cards, a form to add or edit one, and deleting with a confirmation. Each
// change is saved at once with the rest of the settings.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { Field } from '../Field';
import { MATCH_TYPES, RULE_ANIMATIONS, newRule, placeRule, ruleSavable, type MonitorRule } from './monitor-rules';
import { PageHeader } from '../PageHeader';

const input = 'w-full rounded-md border px-2 py-1.5 text-sm';
const numberOf = (text: string) => (text.trim() === '' ? Number.NaN : Number(text));

interface Props {
  rules: MonitorRule[];
  editable: boolean;
  saving: boolean;
  onSave(rules: MonitorRule[]): Promise<boolean>;
}

export function RulesPanel({ rules, editable, saving, onSave }: Props) {
  const { t } = useTranslation('tenant');
  const [form, setForm] = useState<{ rule: MonitorRule; index: number | null } | null>(null);
  const [deleting, setDeleting] = useState<number | null>(null);

  const conditions = (rule: MonitorRule) => {
    const lines = [
      rule.pageMatchEnabled ? t('webchat.rules.condition.pageMatch', { matchType: t(`webchat.rules.matchType.${rule.pageMatchType}`), keyword: rule.pageMatchKeyword.trim() || t('webchat.rules.condition.unset') }) : null,
      rule.dwellEnabled ? t('webchat.rules.condition.dwell', { seconds: rule.dwellSeconds }) : null,
      rule.scrollEnabled ? t('webchat.rules.condition.scroll', { percent: rule.scrollPercent }) : null,
    ].filter((line): line is string => line !== null);
    return lines.length ? lines : [t('webchat.rules.condition.empty')];
  };

  const remove = async (index: number) => {
    if (await onSave(rules.filter((_, i) => i !== index))) setDeleting(null);
  };
  const place = async (rule: MonitorRule, index: number | null) => {
    if (await onSave(placeRule(rules, rule, index))) setForm(null);
  };

  if (form) return <RuleForm initial={form.rule} creating={form.index === null} saving={saving} onCancel={() => setForm(null)} onSave={(rule) => place(rule, form.index)} />;

  return (
    <div className="grid gap-3" data-testid="tenant-webchat-rules">
      <PageHeader title={t('webchat.rules.title')} description={t('webchat.rules.description')}>
        <button type="button" className={buttonVariants({ size: 'sm' })} disabled={!editable || saving} onClick={() => setForm({ rule: newRule(), index: null })} data-testid="tenant-webchat-rule-add">
          {t('webchat.rules.addRule')}
        </button>
      </PageHeader>
      {rules.map((rule, index) => (
        <section key={`${rule.name}-${index}`} className="grid gap-1 rounded-md border p-2 text-sm" data-testid="tenant-webchat-rule">
          <div className="flex items-center justify-between gap-2">
            <p className="font-medium text-slate-800">{rule.name} <span className="text-xs text-slate-500">{`#${rule.priority}`}</span></p>
            <span className="text-xs text-slate-500">{rule.enabled ? t('webchat.status.enabled') : t('webchat.status.notEnabled')}</span>
          </div>
          {conditions(rule).map((line) => <p key={line} className="text-xs text-slate-600">{line}</p>)}
          <p className="text-xs text-slate-700">{rule.content.trim() || t('webchat.rules.emptyContent')}</p>
          <p className="text-xs text-slate-500">{t(`webchat.animations.${rule.buttonAnim}`)}</p>
          {deleting === index ? (
            <div className="grid gap-1 rounded bg-red-50 p-2" role="alertdialog" aria-label={t('webchat.rules.deleteTitle')}>
              <p className="text-xs text-red-700">{t('webchat.rules.deleteDescription', { name: rule.name.trim() || t('webchat.rules.thisRule') })}</p>
              <div className="flex justify-end gap-2">
                <button type="button" className={buttonVariants({ variant: 'outline', size: 'sm' })} onClick={() => setDeleting(null)}>{t('webchat.actions.cancel')}</button>
                <button type="button" className={buttonVariants({ variant: 'destructive', size: 'sm' })} disabled={saving} onClick={() => void remove(index)} data-testid="tenant-webchat-rule-delete-confirm">
                  {t('webchat.rules.confirmDelete')}
                </button>
              </div>
            </div>
          ) : (
            <div className="flex justify-end gap-2">
              <button type="button" className={buttonVariants({ variant: 'outline', size: 'sm' })} aria-label={t('webchat.rules.editAria')} disabled={!editable || saving} onClick={() => setForm({ rule, index })}>{t('webchat.actions.edit')}</button>
              <button type="button" className={buttonVariants({ variant: 'outline', size: 'sm' })} aria-label={t('webchat.rules.deleteAria')} disabled={!editable || saving} onClick={() => setDeleting(index)}>{t('webchat.actions.delete')}</button>
            </div>
          )}
        </section>
      ))}
    </div>
  );
}

function RuleForm({ initial, creating, saving, onCancel, onSave }: { initial: MonitorRule; creating: boolean; saving: boolean; onCancel(): void; onSave(rule: MonitorRule): Promise<void> }) {
  const { t } = useTranslation('tenant');
  const [rule, setRule] = useState(initial);
  const set = <K extends keyof MonitorRule>(key: K, value: MonitorRule[K]) => setRule({ ...rule, [key]: value });
  const check = (key: 'pageMatchEnabled' | 'dwellEnabled' | 'scrollEnabled', label: string) => (
    <label className="flex items-center gap-2 text-sm"><input type="checkbox" checked={rule[key]} onChange={(e) => set(key, e.target.checked)} data-testid={`tenant-webchat-rule-${key}`} />{label}</label>
  );
  return (
    <div className="grid gap-3" data-testid="tenant-webchat-rule-form">
      <h4 className="text-sm font-semibold text-slate-700">{creating ? t('webchat.rules.form.createTitle') : t('webchat.rules.form.editTitle')}</h4>
      <Field label={t('webchat.rules.form.name')}>
        <input className={input} value={rule.name} placeholder={t('webchat.rules.form.namePlaceholder')} onChange={(e) => set('name', e.target.value)} data-testid="tenant-webchat-rule-name" />
      </Field>
      <Field label={`${t('webchat.rules.form.priority')} · ${t('webchat.rules.form.priorityHelp')}`}>
        <input className={input} inputMode="numeric" value={Number.isNaN(rule.priority) ? '' : String(rule.priority)} onChange={(e) => set('priority', numberOf(e.target.value))} data-testid="tenant-webchat-rule-priority" />
      </Field>
      {check('pageMatchEnabled', t('webchat.rules.form.pageMatch'))}
      {rule.pageMatchEnabled ? (
        <div className="grid grid-cols-2 gap-2">
          <select className={input} aria-label={t('webchat.rules.form.pageMatchType')} value={rule.pageMatchType} onChange={(e) => set('pageMatchType', MATCH_TYPES.find((m) => m === e.target.value) ?? 'url')}>
            {MATCH_TYPES.map((m) => <option key={m} value={m}>{t(`webchat.rules.matchType.${m}`)}</option>)}
          </select>
          <input className={input} value={rule.pageMatchKeyword} placeholder={t('webchat.rules.form.keywordPlaceholder')} onChange={(e) => set('pageMatchKeyword', e.target.value)} data-testid="tenant-webchat-rule-keyword" />
        </div>
      ) : null}
      {check('dwellEnabled', t('webchat.rules.form.dwell'))}
      {rule.dwellEnabled ? (
        <Field label={t('webchat.rules.form.dwellSeconds')}>
          <input className={input} inputMode="numeric" value={Number.isNaN(rule.dwellSeconds) ? '' : String(rule.dwellSeconds)} onChange={(e) => set('dwellSeconds', numberOf(e.target.value))} data-testid="tenant-webchat-rule-dwell" />
        </Field>
      ) : null}
      {check('scrollEnabled', t('webchat.rules.form.scroll'))}
      {rule.scrollEnabled ? (
        <Field label={t('webchat.rules.form.scrollPercent')}>
          <input className={input} inputMode="numeric" value={Number.isNaN(rule.scrollPercent) ? '' : String(rule.scrollPercent)} onChange={(e) => set('scrollPercent', numberOf(e.target.value))} data-testid="tenant-webchat-rule-scroll" />
        </Field>
      ) : null}
      <Field label={t('webchat.rules.form.content')}>
        <textarea className={`${input} min-h-14`} value={rule.content} placeholder={t('webchat.rules.form.contentPlaceholder')} onChange={(e) => set('content', e.target.value)} data-testid="tenant-webchat-rule-content" />
      </Field>
      <Field label={t('webchat.rules.form.buttonAnimation')}>
        <select className={input} value={rule.buttonAnim} onChange={(e) => set('buttonAnim', RULE_ANIMATIONS.find((a) => a === e.target.value) ?? 'pulse')}>
          {RULE_ANIMATIONS.map((a) => <option key={a} value={a}>{t(`webchat.animations.${a}`)}</option>)}
        </select>
      </Field>
      <div className="flex justify-end gap-2">
        <button type="button" className={buttonVariants({ variant: 'outline', size: 'sm' })} onClick={onCancel}>{t('webchat.actions.cancel')}</button>
        <button type="button" className={buttonVariants({ size: 'sm' })} disabled={saving || !ruleSavable(rule)} onClick={() => void onSave(rule)} data-testid="tenant-webchat-rule-save">{t('webchat.actions.save')}</button>
      </div>
    </div>
  );
}
