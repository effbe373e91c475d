// Reading loosely shaped JSON without ever throwing.

export type Obj = Record<string, unknown>;

export function isObj(value: unknown): value is Obj {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** An object as it is, or a JSON text starting with "{" parsed into one; anything else is undefined. */
export function asObject(value: unknown): Obj | undefined {
  if (isObj(value)) return value;
  if (typeof value !== 'string' || !value.trim().startsWith('{')) return undefined;
  try {
    const parsed: unknown = JSON.parse(value);
    return isObj(parsed) ? parsed : undefined;
  } catch {
    return undefined;
  }
}

/** The trimmed text when it has content. */
export function str(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() ? value.trim() : undefined;
}

export function firstStr(...values: unknown[]): string | undefined {
  for (const value of values) {
    const s = str(value);
    if (s !== undefined) return s;
  }
  return undefined;
}

/** The first key of `keys` holding text, looked up in each source in turn. */
export function pick(sources: Array<Obj | undefined>, keys: string[]): string | undefined {
  for (const source of sources) {
    if (!source) continue;
    for (const key of keys) {
      const s = str(source[key]);
      if (s !== undefined) return s;
    }
  }
  return undefined;
}

/** Milliseconds from a number, a numeric text or a date text. */
export function timeOf(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string' || !value.trim()) return undefined;
  const n = Number(value);
  if (Number.isFinite(n)) return n;
  const parsed = Date.parse(value);
  return Number.isNaN(parsed) ? undefined : parsed;
}

/** A list of texts from an array or a text split at 、 , ，. */
export function textList(value: unknown): string[] {
  if (Array.isArray(value)) return value.map(str).filter((s): s is string => s !== undefined);
  if (typeof value === 'string') return value.split(/[、,，]/).map((s) => s.trim()).filter(Boolean);
  return [];
}
