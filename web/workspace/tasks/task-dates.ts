// The dates of the task screens: year/month/day with two-digit parts, a time with hours and minutes,
// the short date of the floating card, and the due moment the form builds from its fields.
const two = (n: number) => String(n).padStart(2, '0');

const validDate = (value: Date | string | number | null | undefined): Date | null => {
  if (value === null || value === undefined || value === '') return null;
  const date = value instanceof Date ? value : new Date(value);
  return Number.isFinite(date.getTime()) ? date : null;
};

/** "2026/01/05", or an empty text without a valid date. */
export function dateText(value: Date | string | number | null | undefined): string {
  const d = validDate(value);
  return d ? `${d.getFullYear()}/${two(d.getMonth() + 1)}/${two(d.getDate())}` : '';
}

/** "2026/01/05 18:00", or an empty text. */
export function dateTimeText(value: Date | string | number | null | undefined): string {
  const d = validDate(value);
  return d ? `${dateText(d)} ${two(d.getHours())}:${two(d.getMinutes())}` : '';
}

/** "1/5" in the current year, else "2025/1/5" (no zero padding). */
export function shortDueText(value: Date | string | number | null | undefined, now: Date = new Date()): string {
  const d = validDate(value);
  if (!d) return '';
  return d.getFullYear() === now.getFullYear() ? `${d.getMonth() + 1}/${d.getDate()}` : `${d.getFullYear()}/${d.getMonth() + 1}/${d.getDate()}`;
}

/** "18:00" of a date, else the default. */
export function timeOfDay(value: Date | null | undefined, fallback = '18:00'): string {
  const d = validDate(value);
  return d ? `${two(d.getHours())}:${two(d.getMinutes())}` : fallback;
}

/** The chosen day at the chosen hour and minute, local time; null without a day. */
export function dueMoment(day: Date | null, time: string): Date | null {
  if (!day) return null;
  const [h, m] = time.split(':').map((part) => Number.parseInt(part, 10));
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), Number.isFinite(h) ? h! : 18, Number.isFinite(m) ? m! : 0, 0, 0);
}

/** Days in a month (month 1 to 12). */
export const daysInMonth = (year: number, month: number): number => new Date(year, month, 0).getDate();

/** The wheels' years: two before to eight after the shown year. */
export const wheelYears = (year: number): number[] => Array.from({ length: 11 }, (_, i) => year - 2 + i);

/** A day kept within its month when the month or year changes under it. */
export const clampDay = (year: number, month: number, day: number): number => Math.min(day, daysInMonth(year, month));

/** Length of a text as the form counts it: code points, so an emoji or a CJK character is one. */
export const textLength = (text: string): number => [...text].length;

/** A text cut to at most `limit` code points. */
export const capText = (text: string, limit: number): string => {
  const points = [...text];
  return points.length > limit ? points.slice(0, limit).join('') : text;
};
