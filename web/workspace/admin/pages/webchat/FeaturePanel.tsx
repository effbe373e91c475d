// "功能配置": which of the widget's features visitors get, as switches; the count of those on and the
// admin-only note sit on top.
import { useTranslation } from 'react-i18next';
import { cn } from '@/ui/cn';
import { FEATURE_FLAGS, type FeatureConfig, type FeatureFlag } from './webchat-settings';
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
  const count = FEATURE_FLAGS.filter((f) => feature.flags[f]).length + Number(feature.serviceTermsConfig.enabled) + Number(feature.postMessageConfig.enabled);
  const flagSwitch = (flag: FeatureFlag) => (
    <Switch key={flag} id={flag} title={t(`webchat.feature.items.${flag}.title`)} description={t(`webchat.feature.items.${flag}.description`)} on={feature.flags[flag]} disabled={!editable} onChange={(on) => setFlag(flag, on)} />
  );
  return (
    <div className="grid gap-3" data-testid="tenant-webchat-feature">
      <PageHeader title={t('webchat.feature.managementTitle')} description={t('webchat.feature.managementDescription')}>
        <span className="rounded-full bg-slate-100 px-2 py-0.5 text-xs text-slate-600" data-testid="tenant-webchat-feature-count">{t('webchat.feature.enabledCount', { count })}</span>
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
      <h5 className="text-xs font-semibold text-slate-600">{t('webchat.feature.interfaceDisplay')}</h5>
      {DISPLAY.map(flagSwitch)}
      <p className="rounded-md bg-amber-50 p-2 text-xs text-amber-800">{t('webchat.feature.permission.description')}</p>
    </div>
  );
}
