// "機器人角色設定": who the robot is (persona, background, tone, reply length), its fixed replies and how it
// names the customer and the service, read when the view opens and saved with "更新角色設定".
import { useEffect, useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CircleHelp } from 'lucide-react';
import { buttonVariants } from '@/ui/button';
import { knowledgeData, type KnowledgeScope } from './knowledge-data';
import { ROLE_CHOICES, promptConfigOf, roleSettingsOf, type RoleChoice, type RoleSettings, type RoleText } from './role-config-rules';
import { cn } from '@/ui/cn';
import { FIELD_COLUMNS } from '../columns';

const input = 'w-full rounded-md border px-2 py-1.5 text-sm';
const GROUPS: { title: string; fields: (RoleChoice | RoleText)[] }[] = [
  { title: 'basicTitle', fields: ['persona', 'background', 'tone', 'contentSize'] },
  { title: 'replyTitle', fields: ['greetingText', 'thanksText', 'noAnswerText'] },
  { title: 'namingTitle', fields: ['userLabel', 'serviceLabel', 'answerStyle'] },
];

export function RobotRoleSettings({ scope, onBusy }: { scope: KnowledgeScope; onBusy(busy: boolean): void }) {
  const { t } = useTranslation('tenant');
  const p = (key: string, values?: Record<string, unknown>) => t(`robotSettingsPanel.role.${key}`, values);
  const [settings, setSettings] = useState<RoleSettings>(() => roleSettingsOf(undefined));
  const [state, setState] = useState<'reading' | 'saving' | null>('reading');
  const [notice, setNotice] = useState<{ ok: boolean; text: string } | null>(null);
  const [tip, setTip] = useState<RoleChoice | RoleText | null>(null);
  const ids = useId();

  useEffect(() => {
    let live = true;
    setState('reading');
    knowledgeData.promptConfig(scope).then(
      (config) => live && setSettings(roleSettingsOf(config)),
      (failure: unknown) => {
        console.warn('[Tenant] robot config load prompt failed', failure);
        if (live) setNotice({ ok: false, text: t('robotSettingsPanel.feedback.loadRoleFailed') });
      },
    ).finally(() => live && setState(null));
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- read again only for another robot
  }, [scope]);
  useEffect(() => onBusy(state !== null), [state, onBusy]);

  const save = async () => {
    setState('saving');
    setNotice(null);
    try {
      const saved = await knowledgeData.savePromptConfig(scope, promptConfigOf(settings));
      setNotice(saved ? { ok: true, text: t('robotSettingsPanel.feedback.roleSaveSuccess') } : { ok: false, text: t('robotSettingsPanel.feedback.roleSaveFailed') });
    } catch {
      setNotice({ ok: false, text: t('robotSettingsPanel.feedback.roleSaveFailed') });
    } finally {
      setState(null);
    }
  };

  // The field's name is its label; the help button beside it (outside the label, so a press on the name
  // or the control never lands on the button) shows the field's tip under the name until pressed again.
  const field = (key: RoleChoice | RoleText) => {
    const id = `${ids}-${key}`;
    const tipShown = tip === key;
    const head = (
      <span className="flex items-center gap-1">
        <label htmlFor={id}>{p(`fields.${key}`)}</label>
        <button type="button" className="text-slate-400 hover:text-slate-600" title={p(`tips.${key}`)} aria-label={p('tipButtonLabel', { field: p(`fields.${key}`) })}
          aria-expanded={tipShown} aria-controls={tipShown ? `${id}-tip` : undefined} onClick={() => setTip(tipShown ? null : key)} data-testid={`role-tip-${key}`}>
          <CircleHelp className="h-3.5 w-3.5" />
        </button>
      </span>
    );
    const hint = tipShown ? <p id={`${id}-tip`} className="text-xs text-slate-500" data-testid="role-tip">{p(`tips.${key}`)}</p> : null;
    const common = { id, className: input, disabled: state !== null, 'data-testid': `role-${key}` };
    let control;
    if (key in ROLE_CHOICES) {
      const choice = key as RoleChoice;
      control = (
        <select {...common} value={settings[choice]} onChange={(e) => setSettings({ ...settings, [choice]: e.target.value })}>
          {ROLE_CHOICES[choice].map((value) => <option key={value} value={value}>{p(`options.${choice}.${value}`)}</option>)}
        </select>
      );
    } else {
      const text = key as RoleText;
      control = text === 'greetingText' || text === 'thanksText' || text === 'noAnswerText' ? (
        <textarea {...common} rows={3} value={settings[text]} onChange={(e) => setSettings({ ...settings, [text]: e.target.value })} />
      ) : (
        <input {...common} value={settings[text]} placeholder={text === 'answerStyle' ? p('placeholders.answerStyle') : undefined} onChange={(e) => setSettings({ ...settings, [text]: e.target.value })} />
      );
    }
    return (
      <div key={key} className="grid content-start gap-1 text-sm text-slate-700">
        {head}
        {hint}
        {control}
      </div>
    );
  };

  return (
    <section className="grid gap-3 rounded-lg border p-3" data-testid="robot-role">
      <div>
        <h5 className="text-sm font-semibold text-slate-700">{p('title')}</h5>
        <p className="text-xs text-slate-500">{p('description')}</p>
      </div>
      {GROUPS.map((group) => (
        <fieldset key={group.title} className={cn(FIELD_COLUMNS, 'gap-2')}>
          <legend className="mb-1 text-xs font-semibold text-slate-600">{p(group.title)}</legend>
          {group.fields.map(field)}
        </fieldset>
      ))}
      {notice ? <p className={notice.ok ? 'text-sm text-emerald-700' : 'text-sm text-red-600'} role={notice.ok ? 'status' : 'alert'} data-testid="role-notice">{notice.text}</p> : null}
      <div>
        <button type="button" className={buttonVariants({ size: 'sm' })} disabled={state !== null} onClick={() => void save()} data-testid="role-save">
          {state === 'saving' ? t('robotSettingsPanel.status.saving') : p('saveButton')}
        </button>
      </div>
    </section>
  );
}
