// Small readers for backend values of uncertain shape.

export type Obj = Record<string, unknown>;

export const isObj = (value: unknown): value is Obj => value !== null && typeof value === 'object' && !Array.isArray(value);

/** The text when it is a non-blank string. */
export const text = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() ? value : undefined);

export const trimmed = (value: unknown): string | undefined => text(value)?.trim();

export function firstText(...values: unknown[]): string | undefined {
  for (const value of values) {
    const t = trimmed(value);
    if (t !== undefined) return t;
  }
  return undefined;
}

/** A finite number from a number or a numeric text. */
export function num(value: unknown): number | undefined {
  const n = typeof value === 'string' && value.trim() ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? n : undefined;
}

export function int(value: unknown): number | undefined {
  const n = num(value);
  return n === undefined ? undefined : Math.trunc(n);
}

export const bool = (value: unknown): boolean => value === true || value === 1 || value === '1' || value === 'true';

/** Epoch milliseconds from a number, a numeric text or a date text. */
export function millis(value: unknown): number | undefined {
  const n = num(value);
  if (n !== undefined) return n;
  if (typeof value !== 'string' || !value.trim()) return undefined;
  const parsed = Date.parse(value);
  return Number.isNaN(parsed) ? undefined : parsed;
}

/** ISO text of a time: text times parsed (kept as they are when unparsable), numbers converted, empty for nothing. */
export function isoText(value: unknown): string {
  if (value === null || value === undefined || value === '') return '';
  if (typeof value === 'number') {
    const date = new Date(value);
    return Number.isNaN(date.getTime()) ? '' : date.toISOString();
  }
  if (typeof value === 'string') {
    const n = Number(value);
    const date = new Date(value.trim() && Number.isFinite(n) ? n : value);
    return Number.isNaN(date.getTime()) ? value : date.toISOString();
  }
  return '';
}

/** A JSON object, or a text holding one. */
export { asObject as parseObj } from './json-values';
