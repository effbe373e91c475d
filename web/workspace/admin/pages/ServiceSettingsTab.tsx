// "服務設定": how the boss service number receives customers. The form shows what the backend holds; a
// save is sent only when every field passes its check, and what shows afterwards is read back from the
// backend. A refused save keeps what was typed.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import type { AdminPageProps } from '../admin-page-props';
import { Field } from './Field';
import { PageHeader } from './PageHeader';
import { adminCall, failureText } from '../admin-calls';
import { keptServiceSettings, readServiceSettings, robotToSaveWith, type SettingsSource } from './service/service-cache';
import { useSettingsSource } from './service/use-settings-source';
import { IDLE_OPTIONS, NOTICE_TYPES, TIMEOUT_OPTIONS, robotRequestOf, saveRequestOf, serviceConfigOf, serviceProblems, type ServiceConfig, type ServiceField } from './service/service-rules';

const DURATION_KEYS: Record<number, string> = { 5: '5Minutes', 10: '10Minutes', 15: '15Minutes', 30: '30Minutes', 60: '1Hour', 360: '6Hours', 720: '12Hours', 1440: '24Hours' };
const input = 'w-full rounded-md border px-2 py-1.5 text-sm';

/** The settings kept from the last read, as the form shows them. */
const keptConfig = (source: SettingsSource) => {
  const kept = source.serviceNumberId ? keptServiceSettings(source) : undefined;
  return kept ? serviceConfigOf(source.serviceNumberId, kept.pair.config) : null;
};

const sameSettings = (a: ServiceConfig | null, b: ServiceConfig | null) => !!a && !!b && JSON.stringify(saveRequestOf(a)) === JSON.stringify(saveRequestOf(b));

export function ServiceSettingsTab({ team }: AdminPageProps) {
  const { t } = useTranslation('tenant');
  const id = team.serviceNumberId;
  const source = useSettingsSource(team);
  // What was read last shows at once; the page reads again behind it when it is no longer current.
  const [loaded, setLoaded] = useState<ServiceConfig | null>(() => keptConfig(source));
  const [draft, setDraft] = useState<ServiceConfig | null>(loaded);
  const [loadError, setLoadError] = useState(false);
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<{ ok: boolean; text: string } | null>(null);
  const shownLoaded = useRef(loaded);
  shownLoaded.current = loaded;

  /** The backend's answer becomes what was loaded; the form takes it unless the user has begun to change it. */
  const take = useCallback(
    (raw: unknown) => {
      const config = serviceConfigOf(id, raw);
      setDraft((current) => (current === null || sameSettings(current, shownLoaded.current) ? config : current));
      setLoaded(config);
    },
    [id],
  );

  useEffect(() => {
    if (!id || keptServiceSettings(source)?.fresh) return;
    let live = true;
    readServiceSettings(source)
      .then((pair) => live && take(pair.config))
      .catch((error: unknown) => {
        console.warn('[Tenant] service settings load failed', error);
        // Settings read before still show; without them the failure is all there is.
        if (live && !shownLoaded.current) setLoadError(true);
      });
    return () => {
      live = false;
    };
  }, [id, source, take]);

  const problems = useMemo(() => (draft ? serviceProblems(draft) : {}), [draft]);
  if (!id) return <p className="p-4 text-sm text-slate-500">{t('serviceSettings.errors.missingServiceNumber')}</p>;
  if (loadError) return <p className="p-4 text-sm text-red-600" role="alert">{t('serviceSettings.errors.loadFailed')}</p>;
  if (!draft || !loaded) return <p className="p-4 text-sm text-slate-500">{t('serviceSettings.status.loading')}</p>;

  const changed = JSON.stringify(saveRequestOf(draft)) !== JSON.stringify(saveRequestOf(loaded));
  const invalid = Object.keys(problems).length > 0;
  const set = <K extends keyof ServiceConfig>(key: K, value: ServiceConfig[K]) => {
    setMessage(null);
    setDraft({ ...draft, [key]: value });
  };
  const problem = (field: ServiceField) => (problems[field] ? t(`serviceSettings.validation.${problems[field]}`) : undefined);
  const numberOf = (text: string) => (text.trim() === '' ? Number.NaN : Number(text));

  const save = async () => {
    setSaving(true);
    setMessage(null);
    try {
      // The robot configuration goes back beside it as last read, so neither save undoes the robot tab's own.
      const robotSaved = robotToSaveWith(source).then((robot) => adminCall('saveServiceNumberRobot', robotRequestOf(robot, team.tenantId, id)));
      const [answer] = await Promise.all([adminCall('saveServiceNumberConfig', saveRequestOf(draft)), robotSaved]);
      if (answer === false) throw new Error('');
      const pair = await readServiceSettings(source, { again: true });
      setDraft(null);
      take(pair.config);
      setMessage({ ok: true, text: t('serviceSettings.status.saveSuccess') });
    } catch (error) {
      console.warn('[Tenant] service settings save failed', error);
      setMessage({ ok: false, text: failureText(error, t('serviceSettings.errors.saveFailed')) });
    } finally {
      setSaving(false);
    }
  };

  const greeting = (field: 'nonWorkTimeGreetings' | 'firstGreetings' | 'everyGreetings' | 'idleGreetings') => (
    <Field label={t(`serviceSettings.fields.${field}`)} problem={problem(field)}>
      <textarea className={cn(input, 'min-h-16')} value={draft[field]} onChange={(e) => set(field, e.target.value)} data-testid={`tenant-service-${field}`} />
    </Field>
  );

  return (
    <div className="space-y-4 p-4" data-testid="tenant-service-tab">
      <PageHeader title={t('serviceSettings.header.title')} description={t('serviceSettings.header.description')}>
        <button type="button" className={buttonVariants({ size: 'sm' })} disabled={!changed || invalid || saving} onClick={() => void save()} data-testid="tenant-service-save">
          {saving ? t('serviceSettings.actions.saving') : t('serviceSettings.actions.save')}
        </button>
      </PageHeader>
      {message ? <p className={cn('text-sm', message.ok ? 'text-emerald-600' : 'text-red-600')} role={message.ok ? 'status' : 'alert'} data-testid="tenant-service-message">{message.text}</p> : null}
      <section className="grid gap-3">
        <h4 className="text-sm font-semibold text-slate-700">{t('serviceSettings.sections.service')}</h4>
        <Field label={t('serviceSettings.fields.timeoutTime')} problem={problem('timeoutTime')}>
          <select className={input} value={String(draft.timeoutTime)} onChange={(e) => set('timeoutTime', Number(e.target.value))} data-testid="tenant-service-timeoutTime">
            {!(TIMEOUT_OPTIONS as readonly number[]).includes(draft.timeoutTime) ? <option value={String(draft.timeoutTime)}>{draft.timeoutTime}</option> : null}
            {TIMEOUT_OPTIONS.map((v) => <option key={v} value={String(v)}>{t(`serviceSettings.options.duration.${DURATION_KEYS[v]}`)}</option>)}
          </select>
        </Field>
        <Field label={t('serviceSettings.fields.ownerAutoTransferTime')} problem={problem('ownerAutoTransferTime')}>
          <input className={input} inputMode="numeric" value={Number.isNaN(draft.ownerAutoTransferTime) ? '' : String(draft.ownerAutoTransferTime)} onChange={(e) => set('ownerAutoTransferTime', numberOf(e.target.value))} data-testid="tenant-service-ownerAutoTransferTime" />
        </Field>
      </section>
      <section className="grid gap-3">
        <h4 className="text-sm font-semibold text-slate-700">{t('serviceSettings.sections.workTime')}</h4>
        <Field label={t('serviceSettings.fields.workTime')} problem={problem('workTime')}>
          <input className={input} value={draft.workTime} placeholder="09:00-18:00" onChange={(e) => set('workTime', e.target.value)} data-testid="tenant-service-workTime" />
        </Field>
        {greeting('nonWorkTimeGreetings')}
      </section>
      <section className="grid gap-3">
        <h4 className="text-sm font-semibold text-slate-700">{t('serviceSettings.sections.greetings')}</h4>
        {greeting('firstGreetings')}
        {greeting('everyGreetings')}
        <Field label={t('serviceSettings.fields.idleTime')} problem={problem('idleTime')}>
          <select className={input} value={String(draft.idleTime)} onChange={(e) => set('idleTime', Number(e.target.value))} data-testid="tenant-service-idleTime">
            {!(IDLE_OPTIONS as readonly number[]).includes(draft.idleTime) ? <option value={String(draft.idleTime)}>{draft.idleTime}</option> : null}
            {IDLE_OPTIONS.map((v) => <option key={v} value={String(v)}>{t(`serviceSettings.options.duration.${DURATION_KEYS[v]}`)}</option>)}
          </select>
        </Field>
        {greeting('idleGreetings')}
      </section>
      <section className="grid gap-3">
        <h4 className="text-sm font-semibold text-slate-700">{t('serviceSettings.sections.satisfaction')}</h4>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={draft.useSatisfactionSurvey} onChange={(e) => set('useSatisfactionSurvey', e.target.checked)} data-testid="tenant-service-useSatisfactionSurvey" />
          {t('serviceSettings.fields.useSatisfactionSurvey')}
        </label>
        <Field label={t('serviceSettings.fields.surveyType')}>
          <select className={input} value={draft.surveyType} onChange={(e) => set('surveyType', e.target.value === 'Notice' ? 'Notice' : 'Default')}>
            <option value="Default">{t('serviceSettings.options.surveyType.default.label')}</option>
            <option value="Notice">{t('serviceSettings.options.surveyType.notice.label')}</option>
          </select>
        </Field>
        <Field label={t('serviceSettings.fields.surveyRate')} problem={problem('surveyRate')}>
          <input className={input} inputMode="numeric" value={Number.isNaN(draft.surveyRate) ? '' : String(draft.surveyRate)} onChange={(e) => set('surveyRate', numberOf(e.target.value))} data-testid="tenant-service-surveyRate" />
        </Field>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={draft.useSatisfactionSurveyNotice} onChange={(e) => set('useSatisfactionSurveyNotice', e.target.checked)} />
          {t('serviceSettings.fields.useSatisfactionSurveyNotice')}
        </label>
        {draft.useSatisfactionSurveyNotice ? (
          <div className="grid gap-2 rounded-md border p-3">
            <div className="flex gap-4">
              {NOTICE_TYPES.map((type) => (
                <label key={type} className="flex items-center gap-1 text-sm">
                  <input
                    type="checkbox"
                    checked={draft.noticeType.includes(type)}
                    onChange={(e) => set('noticeType', e.target.checked ? [...draft.noticeType.filter((x) => x !== type), type] : draft.noticeType.filter((x) => x !== type))}
                  />
                  {t(`serviceSettings.options.noticeType.${type.toLowerCase()}`)}
                </label>
              ))}
            </div>
            <Field label={t('serviceSettings.fields.noticeEmail')} problem={problem('noticeEmail')}>
              <input className={input} value={draft.noticeEmail} onChange={(e) => set('noticeEmail', e.target.value)} />
            </Field>
            <Field label={t('serviceSettings.fields.noticeSms')}>
              <input className={input} value={draft.noticeSms} onChange={(e) => set('noticeSms', e.target.value)} />
            </Field>
          </div>
        ) : null}
      </section>
    </div>
  );
}
