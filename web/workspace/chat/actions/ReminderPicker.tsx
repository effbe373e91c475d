// The reminder of a memo or an end-of-service reminder: a preset counted from now, or a chosen day and
// time. A chosen time that has already passed is refused with a message instead of being set.
import { cn } from '@/ui/cn';
import { useState } from 'react';
import { DayPicker } from 'react-day-picker';
import { useTranslation } from 'react-i18next';
import { customReminder, presetOf, reminderFor, reminderText, REMINDER_PRESETS, type ReminderPreset } from './reminder-presets';

export interface ReminderPickerProps {
  value: Date | null;
  onChange(value: Date | null): void;
}

const two = (n: number) => String(n).padStart(2, '0');
const clockOf = (date: Date) => `${two(date.getHours())}:${two(date.getMinutes())}`;

export function ReminderPicker({ value, onChange }: ReminderPickerProps) {
  const { t } = useTranslation(['tasks', 'common', 'todos']);
  // The preset the user just chose stays shown for the value it set, even where another preset lies close.
  const [chosen, setChosen] = useState<{ key: ReminderPreset; value: Date | null } | null>(null);
  const [custom, setCustom] = useState<{ day: Date; clock: string } | null>(null);
  const [customError, setCustomError] = useState(false);
  const preset = custom ? 'custom' : chosen && chosen.value === value ? chosen.key : presetOf(value);

  const choose = (key: ReminderPreset) => {
    if (key === 'custom') {
      const base = value ?? reminderFor('1hour', null)!;
      setCustom({ day: base, clock: clockOf(base) });
      setCustomError(false);
      return;
    }
    const next = reminderFor(key, value);
    setCustom(null);
    setChosen({ key, value: next });
    onChange(next);
  };

  const confirmCustom = () => {
    if (!custom) return;
    const next = customReminder(custom.day, custom.clock);
    if (next.getTime() <= Date.now()) {
      setCustomError(true);
      return;
    }
    setCustom(null);
    setChosen({ key: 'custom', value: next });
    onChange(next);
  };

  const today = new Date();
  today.setHours(0, 0, 0, 0);

  return (
    <div className="space-y-2" data-testid="reminder-picker">
      <div className="flex items-center justify-between text-sm">
        <span>{t('tasks:reminder.label')}</span>
        <span className="text-slate-500" data-testid="reminder-picker-value">{value ? reminderText(value) : t('tasks:reminder.none')}</span>
      </div>
      <div className="flex flex-wrap gap-1">
        {REMINDER_PRESETS.map(({ key }) => (
          <button
            key={key}
            type="button"
            data-testid={`reminder-preset-${key}`}
            aria-pressed={preset === key}
            className={cn('rounded-full border px-2.5 py-0.5 text-xs', preset === key ? 'border-indigo-500 bg-indigo-50 text-indigo-700' : 'border-slate-200')}
            onClick={() => choose(key)}
          >
            {t(`tasks:reminder.presets.${key}`)}
          </button>
        ))}
      </div>
      {custom && (
        <div role="dialog" aria-label={t('tasks:reminder.presets.custom')} className="space-y-2 rounded-md border border-slate-200 p-2" data-testid="reminder-custom">
          <DayPicker
            mode="single"
            selected={custom.day}
            defaultMonth={custom.day}
            disabled={{ before: today }}
            onSelect={(day) => day && setCustom({ ...custom, day })}
          />
          <label className="flex items-center gap-2 text-sm">
            <span>{t('tasks:reminder.timePickerLabel')}</span>
            <input
              type="time"
              step={60}
              className="h-8 rounded-md border border-slate-200 px-2"
              value={custom.clock}
              onChange={(e) => {
                setCustom({ ...custom, clock: e.target.value });
                setCustomError(false);
              }}
              data-testid="reminder-picker-time"
            />
          </label>
          {customError && <p role="alert" className="text-xs text-red-600" data-testid="reminder-custom-error">{t('todos:detail.overdue')}</p>}
          <div className="flex justify-end gap-2">
            <button type="button" className="rounded-md border border-slate-200 px-3 py-1 text-xs" onClick={() => setCustom(null)} data-testid="reminder-custom-cancel">
              {t('common:actions.cancel')}
            </button>
            <button
              type="button"
              className="rounded-md bg-indigo-600 px-3 py-1 text-xs text-white"
              aria-label={t('tasks:reminder.confirmCustomAria')}
              onClick={confirmCustom}
              data-testid="reminder-custom-confirm"
            >
              {t('common:actions.confirm')}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
