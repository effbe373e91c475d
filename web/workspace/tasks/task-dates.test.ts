import { describe, expect, it } from 'vitest';
import { capText, clampDay, dateText, dueMoment, shortDueText, textLength, wheelYears } from './task-dates';

describe('form lengths count characters as a person does', () => {
  const fifty = '任😀'.repeat(25);
  it.each([
    { text: 'abc', length: 3 },
    { text: '退貨😀👍', length: 4 },
    { text: fifty, length: 50 },
  ])('$text is $length long', ({ text, length }) => {
    expect(textLength(text)).toBe(length);
  });

  it('caps at whole characters: an emoji is never cut in half', () => {
    expect(capText(`${fifty}多`, 50)).toBe(fifty);
    expect(capText('a😀b', 2)).toBe('a😀');
    expect(capText('x'.repeat(2001), 2000)).toHaveLength(2000);
  });
});

describe('due dates', () => {
  it.each([
    { day: new Date(2026, 1, 3), time: '18:00', expected: new Date(2026, 1, 3, 18, 0) },
    { day: new Date(1970, 0, 1), time: '09:05', expected: new Date(1970, 0, 1, 9, 5) },
    { day: new Date(2999, 11, 31), time: '23:59', expected: new Date(2999, 11, 31, 23, 59) },
    { day: new Date(2026, 1, 3), time: '', expected: new Date(2026, 1, 3, 18, 0) },
  ])('$time on $day', ({ day, time, expected }) => {
    expect(dueMoment(day, time)?.getTime()).toBe(expected.getTime());
  });

  it('has no due moment without a day', () => {
    expect(dueMoment(null, '18:00')).toBeNull();
  });

  it.each([
    { year: 2024, month: 2, day: 31, expected: 29 },
    { year: 2026, month: 2, day: 31, expected: 28 },
    { year: 2026, month: 4, day: 31, expected: 30 },
    { year: 2026, month: 1, day: 31, expected: 31 },
  ])('day $day of $year/$month keeps to $expected', ({ year, month, day, expected }) => {
    expect(clampDay(year, month, day)).toBe(expected);
  });

  it('offers the years from two before to eight after the shown one', () => {
    expect(wheelYears(2026)).toEqual([2024, 2025, 2026, 2027, 2028, 2029, 2030, 2031, 2032, 2033, 2034]);
  });

  it.each([
    { value: new Date(2026, 0, 5), expected: '1/5' },
    { value: new Date(2025, 11, 31), expected: '2025/12/31' },
    { value: 'not a date', expected: '' },
  ])('short text of $value', ({ value, expected }) => {
    expect(shortDueText(value, new Date(2026, 5, 1))).toBe(expected);
  });

  it('writes year/month/day with two-digit parts', () => {
    expect(dateText(new Date(2026, 0, 5, 18))).toBe('2026/01/05');
    expect(dateText(undefined)).toBe('');
  });
});
