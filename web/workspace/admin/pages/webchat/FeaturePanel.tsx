// "功能配置": which of the widget's features visitors get, as switches, the service terms and the about box;
// the count of those on sits on top, a card lists every feature's state.
import { useTranslation } from 'react-i18next';
import { cn } from '@/ui/cn';
import { AboutFields, TermsFields } from './FeatureTexts';
import { FEATURE_FLAGS, type FeatureConfig, type FeatureFlag } from './webchat-settings';
import { FIELD_COLUMNS } from '../columns';
import { PageHeader } from '../PageHeader';

const BEHAVIOUR: FeatureFlag[] = ['hideInputWhenAiServing', 'autoSendNextDayGreeting'];
const DISPLAY: FeatureFlag[] = ['showVoiceButton', 'showMoreMenu', 'showAttachmentButton', 'showCloseButton'];

function Switch({ id, title, description, on, disabled, onChange }: { id: string; title: string; description: string; on: boolean; disabled: boolean; onChange(on: boolean): void }) {
  return (
    <div className="flex items-start justify-between gap-3 rounded-md border p-2">
      <div>
        <p className="text-sm text-slate-800">{title}</p>
        <p className="text-xs text-slate-500">{description}</p>
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-label={title}
        disabled={disabled}
        onClick={() => onChange(!on)}
        className={cn('relative h-5 w-9 shrink-0 rounded-full transition-colors disabled:opacity-50', on ? 'bg-blue-600' : 'bg-slate-300')}
        data-testid={`tenant-webchat-feature-${id}`}
      >
        <span className={cn('absolute top-0.5 h-4 w-4 rounded-full bg-white transition-all', on ? 'left-4' : 'left-0.5')} />
      </button>
    </div>
  );
}

export function FeaturePanel({ feature, editable, onChange }: { feature: FeatureConfig; editable: boolean; onChange(feature: FeatureConfig): void }) {
  const { t } = useTranslation('tenant');
  const setFlag = (flag: FeatureFlag, on: boolean) => onChange({ ...feature, flags: { ...feature.flags, [flag]: on } });
  const states: [string, boolean][] = [
    ...FEATURE_FLAGS.map((f): [string, boolean] => [t(`webchat.feature.items.${f}.title`), feature.flags[f]]),
    [t('webchat.feature.items.serviceTerms.title'), feature.serviceTermsConfig.enabled],
    [t('webchat.feature.items.postMessage.title'), feature.postMessageConfig.enabled],
  ];
  const count = states.filter(([, on]) => on).length;
  const flagSwitch = (flag: FeatureFlag) => (
    <Switch key={flag} id={flag} title={t(`webchat.feature.items.${flag}.title`)} description={t(`webchat.feature.items.${flag}.description`)} on={feature.flags[flag]} disabled={!editable} onChange={(on) => setFlag(flag, on)} />
  );
  return (
    <div className="grid grid-cols-1 gap-3" data-testid="tenant-webchat-feature">
      <PageHeader title={t('webchat.feature.managementTitle')} description={t('webchat.feature.managementDescription')}>
        <div className="flex flex-wrap justify-end gap-1 text-xs">
          <span className="rounded-full bg-slate-100 px-2 py-0.5 text-slate-600" data-testid="tenant-webchat-feature-count">{t('webchat.feature.enabledCount', { count })}</span>
          {feature.serviceTermsConfig.enabled ? <span className="rounded-full bg-blue-50 px-2 py-0.5 text-blue-700">{t('webchat.feature.serviceTermsEnabled')}</span> : null}
          {feature.postMessageConfig.enabled ? <span className="rounded-full bg-blue-50 px-2 py-0.5 text-blue-700">{t('webchat.feature.postMessageEnabled')}</span> : null}
        </div>
      </PageHeader>
      <h5 className="text-xs font-semibold text-slate-600">{t('webchat.feature.behaviorControl')}</h5>
      {BEHAVIOUR.map(flagSwitch)}
      {feature.flags.autoSendNextDayGreeting ? (
        <label className="flex flex-col gap-1 text-sm text-slate-700">
          <span>{t('webchat.feature.nextDayGreetingContent')}</span>
          <textarea className="min-h-14 rounded-md border px-2 py-1.5 text-sm" value={feature.nextDayGreetingContent} disabled={!editable} onChange={(e) => onChange({ ...feature, nextDayGreetingContent: e.target.value })} data-testid="tenant-webchat-next-day-greeting" />
        </label>
      ) : null}
      <Switch id="postMessage" title={t('webchat.feature.items.postMessage.title')} description={t('webchat.feature.items.postMessage.description')} on={feature.postMessageConfig.enabled} disabled={!editable} onChange={(enabled) => onChange({ ...feature, postMessageConfig: { enabled } })} />
      <h5 className="text-xs font-semibold text-slate-600">{t('webchat.feature.items.serviceTerms.title')}</h5>
      <Switch id="serviceTerms" title={t('webchat.feature.items.serviceTerms.title')} description={t('webchat.feature.items.serviceTerms.description')} on={feature.serviceTermsConfig.enabled} disabled={!editable} onChange={(enabled) => onChange({ ...feature, serviceTermsConfig: { ...feature.serviceTermsConfig, enabled } })} />
      {feature.serviceTermsConfig.enabled ? <TermsFields terms={feature.serviceTermsConfig} editable={editable} onChange={(serviceTermsConfig) => onChange({ ...feature, serviceTermsConfig })} /> : null}
      <h5 className="text-xs font-semibold text-slate-600">{t('webchat.about.title')}</h5>
      <AboutFields about={feature.aboutConfig} editable={editable} onChange={(aboutConfig) => onChange({ ...feature, aboutConfig })} />
      <h5 className="text-xs font-semibold text-slate-600">{t('webchat.feature.interfaceDisplay')}</h5>
      {DISPLAY.map(flagSwitch)}
      <section className="rounded-md border p-2 text-xs" data-testid="tenant-webchat-feature-status">
        <p className="mb-1 flex flex-wrap gap-x-3 font-semibold text-slate-700">
          <span>{t('webchat.feature.currentStatus')}</span>
          <span className="font-normal text-emerald-700">{t('webchat.feature.enabledCount', { count })}</span>
          <span className="font-normal text-slate-500">{`${states.length - count} ${t('webchat.status.disabled')}`}</span>
        </p>
        <ul className={cn(FIELD_COLUMNS, 'gap-x-3 gap-y-0.5')}>
          {states.map(([name, on]) => (
            <li key={name} className="flex justify-between gap-2">
              <span className="text-slate-600">{name}</span>
              <span className={cn('shrink-0 whitespace-nowrap', on ? 'text-emerald-700' : 'text-slate-400')}>{on ? t('webchat.status.enable') : t('webchat.status.disable')}</span>
            </li>
          ))}
        </ul>
      </section>
      <p className="rounded-md bg-amber-50 p-2 text-xs text-amber-800">{t('webchat.feature.permission.description')}</p>
    </div>
  );
}
