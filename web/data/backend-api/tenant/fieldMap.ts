// Answers mapped field by field under the same names: counters default to 0, flags to false, other values are
// kept as they came (null when absent); nested records are null when absent, lists empty.
import { isObj, num, type Obj } from '@/utilities/values';

export type FieldSpec = { [field: string]: 'count' | 'flag' | 'value' | FieldSpec | [FieldSpec] };

export function mapFields(value: unknown, spec: FieldSpec): Obj {
  const source = isObj(value) ? value : {};
  const out: Obj = {};
  for (const [field, kind] of Object.entries(spec)) {
    const v = source[field];
    if (kind === 'count') out[field] = num(v) ?? 0;
    else if (kind === 'flag') out[field] = v === true;
    else if (kind === 'value') out[field] = v ?? null;
    else if (Array.isArray(kind)) out[field] = (Array.isArray(v) ? v : []).map((item) => mapFields(item, kind[0]));
    else out[field] = isObj(v) ? mapFields(v, kind) : null;
  }
  return out;
}

/** A spec of plain values for the named fields. */
export const values = (...fields: string[]): FieldSpec => Object.fromEntries(fields.map((f) => [f, 'value' as const]));
export const counts = (...fields: string[]): FieldSpec => Object.fromEntries(fields.map((f) => [f, 'count' as const]));
