// "機器人角色設定": who the robot is (persona, background, tone, reply length), its fixed replies and how it
// names the customer and the service, read when the view opens and saved with "更新角色設定".
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CircleHelp } from 'lucide-react';
import { buttonVariants } from '@/ui/button';
import { knowledgeData, type KnowledgeScope } from './knowledge-data';
import { ROLE_CHOICES, promptConfigOf, roleSettingsOf, type RoleChoice, type RoleSettings, type RoleText } from './role-config-rules';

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

  const field = (key: RoleChoice | RoleText) => {
    const label = (
      <span className="flex items-center gap-1">
        {p(`fields.${key}`)}
        <button type="button" className="text-slate-400 hover:text-slate-600" title={p(`tips.${key}`)} aria-label={p('tipButtonLabel', { field: p(`fields.${key}`) })}><CircleHelp className="h-3.5 w-3.5" /></button>
      </span>
    );
    const testId = `role-${key}`;
    if (key in ROLE_CHOICES) {
      const choice = key as RoleChoice;
      return (
        <label key={key} className="grid gap-1 text-sm text-slate-700">
          {label}
          <select className={input} value={settings[choice]} disabled={state !== null} onChange={(e) => setSettings({ ...settings, [choice]: e.target.value })} data-testid={testId}>
            {ROLE_CHOICES[choice].map((value) => <option key={value} value={value}>{p(`options.${choice}.${value}`)}</option>)}
          </select>
        </label>
      );
    }
    const text = key as RoleText;
    return (
      <label key={key} className="grid gap-1 text-sm text-slate-700">
        {label}
        {text === 'greetingText' || text === 'thanksText' || text === 'noAnswerText' ? (
          <textarea className={input} rows={3} value={settings[text]} disabled={state !== null} onChange={(e) => setSettings({ ...settings, [text]: e.target.value })} data-testid={testId} />
        ) : (
          <input className={input} value={settings[text]} disabled={state !== null} placeholder={text === 'answerStyle' ? p('placeholders.answerStyle') : undefined}
            onChange={(e) => setSettings({ ...settings, [text]: e.target.value })} data-testid={testId} />
        )}
      </label>
    );
  };

  return (
    <section className="grid gap-3 rounded-lg border p-3" data-testid="robot-role">
      <div>
        <h5 className="text-sm font-semibold text-slate-700">{p('title')}</h5>
        <p className="text-xs text-slate-500">{p('description')}</p>
      </div>
      {GROUPS.map((group) => (
        <fieldset key={group.title} className="grid gap-2 sm:grid-cols-2">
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
