// The settings view of the robot tab: the attached robot's card, the AI modes, the session time-out and the
// hand-over rules. Changes stay in the form until "保存".
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { HandOverRules } from './HandOverRules';
import { RobotSwitch } from './RobotSwitch';
import { SWITCHES, dateText, robotAvailability, robotTypeLabel, typedTimeout, type RobotSettings } from './robot-settings-rules';

const MODE_KEYS: Record<(typeof SWITCHES)[number], [string, string]> = {
  useRobotPriorityService: ['priorityService', 'priority'],
  useAssistAI: ['assist', 'assist'],
  useConsultAI: ['consult', 'consult'],
};

interface Props {
  settings: RobotSettings;
  /** The attached robot's type and state as the robot list has them, once it was read. */
  listed?: { type: string; status: string };
  onChange(patch: Partial<RobotSettings>): void;
  onChooseRobot(): void;
  onConfigure(): void;
  onHistory(): void;
  onUnbind(): void;
}

export function RobotSettingsForm({ settings, listed, onChange, onChooseRobot, onConfigure, onHistory, onUnbind }: Props) {
  const { t } = useTranslation('tenant');
  const p = (key: string) => t(`robotSettingsPanel.${key}`);
  const label = (value: { key: string } | { raw: string }) => ('key' in value ? t(value.key) : value.raw);
  const attached = settings.useRobot && !!settings.robotServiceId;
  const name = attached ? settings.robotName || settings.alias || settings.robotId : p('fields.unattached');

  return (
    <div className="grid gap-4">
      <section className="grid gap-2">
        <h4 className="text-sm font-semibold text-slate-700">{p('sections.aiSettings')}</h4>
        <RobotSwitch label={p('fields.enableRobot')} checked={settings.useRobot} onChange={(on) => onChange({ useRobot: on })} testId="robot-useRobot" />
        <div className="flex flex-wrap items-center justify-between gap-3 rounded-md border p-3" data-testid="robot-current">
          <div className="grid min-w-0 gap-1 text-sm">
            <span className="text-xs text-slate-500">
              {p('fields.robotConfig')} · <span data-testid="robot-current-state">{attached ? p('fields.attached') : p('fields.unattached')}</span>
            </span>
            <span className="font-semibold text-slate-900" data-testid="robot-current-name">{name}</span>
            {attached ? (
              <span className="text-xs text-slate-600">
                {label(robotTypeLabel(listed?.type))} · <span data-testid="robot-current-availability">{label(robotAvailability(settings, listed?.status))}</span>
              </span>
            ) : null}
            {/* A robot id is one long word: it breaks anywhere rather than widening the panel. */}
            <span className="text-xs text-slate-500 [overflow-wrap:anywhere]">
              {p('fields.robotIdPrefix')}
              {settings.robotId || '-'} · {p('fields.expireTime')} {dateText(settings.expireTime)}
            </span>
          </div>
          <div className="flex flex-wrap gap-2">
            <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={onChooseRobot} data-testid="robot-choose">
              {attached ? p('actions.change') : p('actions.select')}
            </button>
            {attached ? (
              <>
                <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={onConfigure} data-testid="robot-configure">
                  {p('actions.configure')}
                </button>
                <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={onHistory} data-testid="robot-history">
                  {t('robotSettingsPanel.actions.packageHistory')}
                </button>
                <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={onUnbind} data-testid="robot-unbind">
                  {p('actions.unbind')}
                </button>
              </>
            ) : null}
          </div>
        </div>
      </section>
      <section className="grid gap-2">
        <h4 className="text-sm font-semibold text-slate-700">{p('sections.aiMode')}</h4>
        <p className="text-xs text-slate-500">{p('sections.aiModeDescription')}</p>
        {SWITCHES.map((flag) => (
          <RobotSwitch key={flag} label={p(`fields.${MODE_KEYS[flag][0]}`)} hint={p(`aiMode.${MODE_KEYS[flag][1]}`)} checked={settings[flag]} onChange={(on) => onChange({ [flag]: on })} testId={`robot-${flag}`} />
        ))}
      </section>
      <section className="grid gap-1">
        <h4 className="text-sm font-semibold text-slate-700">{p('timeout.title')}</h4>
        <p className="text-xs text-slate-500">{p('timeout.hint')}</p>
        <label className="flex items-center gap-2 text-sm">
          <input
            className="w-24 rounded-md border px-2 py-1.5 text-sm"
            inputMode="numeric"
            value={String(settings.robotTimeoutTime)}
            onChange={(e) => {
              const minutes = e.target.value.trim() === '' ? 0 : typedTimeout(e.target.value);
              if (minutes !== undefined) onChange({ robotTimeoutTime: minutes });
            }}
            data-testid="robot-timeout"
          />
          {p('timeout.unit')}
        </label>
      </section>
      <HandOverRules settings={settings} onChange={onChange} />
    </div>
  );
}
