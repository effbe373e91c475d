// Reading backend answers: the detail of a failed answer and the tolerant JSON parse of a good one.

function errorMessages(errors: unknown): string {
  if (!Array.isArray(errors)) return '';
  return errors
    .map((e) => (e && typeof e === 'object' ? (e as { message?: unknown }).message : undefined))
    .filter((m): m is string => typeof m === 'string' && m !== '')
    .join('\n');
}

/** The most telling text of an error body: GraphQL messages, else message, msg, error, else the raw text. */
export function extractErrorDetail(body: string): string {
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    return body;
  }
  if (parsed && typeof parsed === 'object') {
    const record = parsed as Record<string, unknown>;
    const fromErrors = errorMessages(record.errors);
    if (fromErrors) return fromErrors;
    for (const key of ['message', 'msg', 'error']) {
      const value = record[key];
      if (typeof value === 'string' && value !== '') return value;
    }
  }
  return body;
}

/** Doubles the backslashes that do not start a valid JSON escape. */
export function repairJsonEscapes(text: string): string {
  return text.replace(/\\(u[0-9a-fA-F]{4}|["\\/bfnrt]|u|[\s\S]|$)/g, (whole, next: string) => {
    if (next.length === 5 || (next.length === 1 && '"\\/bfnrt'.includes(next))) return whole;
    return `\\\\${next}`;
  });
}

export function parseJsonLenient(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch (firstError) {
    const repaired = repairJsonEscapes(text);
    if (repaired === text) throw firstError;
    return JSON.parse(repaired);
  }
}

export { errorMessages };
