// The reminder of a memo or an end-of-service reminder: a preset counted from now, or a chosen day and time.
import { cn } from '@/workspace/ui/cn';
import { useState } from 'react';
import { DayPicker } from 'react-day-picker';
import { useTranslation } from 'react-i18next';
import { presetOf, reminderFor, reminderText, REMINDER_PRESETS, type ReminderPreset } from './reminder-presets';

export interface ReminderPickerProps {
  value: Date | null;
  onChange(value: Date | null): void;
}

const two = (n: number) => String(n).padStart(2, '0');

export function ReminderPicker({ value, onChange }: ReminderPickerProps) {
  const { t } = useTranslation('tasks');
  const [custom, setCustom] = useState(false);
  const preset = custom ? 'custom' : presetOf(value);

  const choose = (key: ReminderPreset) => {
    setCustom(key === 'custom');
    onChange(key === 'custom' ? value ?? reminderFor('1hour', null) : reminderFor(key, value));
  };

  const setDay = (day: Date | undefined) => {
    if (!day) return;
    const base = value ?? new Date();
    onChange(new Date(day.getFullYear(), day.getMonth(), day.getDate(), base.getHours(), base.getMinutes()));
  };

  const setTime = (text: string) => {
    const [h, m] = text.split(':').map(Number);
    if (!Number.isFinite(h) || !Number.isFinite(m)) return;
    const base = value ?? new Date();
    onChange(new Date(base.getFullYear(), base.getMonth(), base.getDate(), h, m));
  };

  return (
    <div className="space-y-2" data-testid="reminder-picker">
      <div className="flex items-center justify-between text-sm">
        <span>{t('reminder.label')}</span>
        <span className="text-slate-500" data-testid="reminder-picker-value">{value ? reminderText(value) : t('reminder.none')}</span>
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
            {t(`reminder.presets.${key}`)}
          </button>
        ))}
      </div>
      {preset === 'custom' && (
        <div className="rounded-md border border-slate-100 p-2">
          <DayPicker mode="single" selected={value ?? undefined} onSelect={setDay} />
          <label className="flex items-center gap-2 text-sm">
            <span>{t('reminder.timePickerLabel')}</span>
            <input type="time" className="h-8 rounded-md border border-slate-200 px-2" value={value ? `${two(value.getHours())}:${two(value.getMinutes())}` : ''}
              onChange={(e) => setTime(e.target.value)} data-testid="reminder-picker-time" />
          </label>
        </div>
      )}
    </div>
  );
}
