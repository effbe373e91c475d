// The reminder picker's presets. They count from now, so a reminder set a while after the editor opened
// still lies the chosen time ahead.
export const REMINDER_PRESETS = [
  { key: 'none', minutes: null },
  { key: '10min', minutes: 10 },
  { key: '1hour', minutes: 60 },
  { key: '1day', minutes: 1440 },
  { key: '1week', minutes: 10080 },
  { key: '1month', minutes: 43200 },
  { key: 'custom', minutes: null },
] as const;

export type ReminderPreset = (typeof REMINDER_PRESETS)[number]['key'];

const MINUTE = 60_000;
/** A reminder within this much of a preset's offset shows as that preset. */
const PRESET_TOLERANCE_MINUTES = 5;

/** The preset a reminder shows as: the one whose offset is within five minutes of the time left, else custom. */
export function presetOf(reminder: Date | null | undefined, now: number = Date.now()): ReminderPreset {
  if (!reminder) return 'none';
  const left = (reminder.getTime() - now) / MINUTE;
  const match = REMINDER_PRESETS.find((p) => p.minutes !== null && Math.abs(p.minutes - left) <= PRESET_TOLERANCE_MINUTES);
  return match?.key ?? 'custom';
}

/** The reminder a preset sets, counted from now; none for "none", the current one kept for "custom". */
export function reminderFor(preset: ReminderPreset, current: Date | null, now: number = Date.now()): Date | null {
  const entry = REMINDER_PRESETS.find((p) => p.key === preset);
  if (preset === 'none') return null;
  if (!entry || entry.minutes === null) return current;
  return new Date(now + entry.minutes * MINUTE);
}

const two = (n: number) => String(n).padStart(2, '0');

/** "2026/06/10 18:00" */
export const reminderText = (reminder: Date): string =>
  `${reminder.getFullYear()}/${two(reminder.getMonth() + 1)}/${two(reminder.getDate())} ${two(reminder.getHours())}:${two(reminder.getMinutes())}`;

/** The chosen day at the entered "HH:mm" (parts that are not numbers count as 0), seconds 0. */
export function customReminder(day: Date, clock: string): Date {
  const [hours, minutes] = clock.split(':').map((part) => Number.parseInt(part, 10));
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), Number.isFinite(hours) ? hours! : 0, Number.isFinite(minutes) ? minutes! : 0, 0, 0);
}
