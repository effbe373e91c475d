// Backend write answers that carry `success`/`msg` instead of raising.

export interface BackendResult<T = unknown> {
  success?: boolean;
  msg?: unknown;
  data?: T;
}

export const succeeded = (result: BackendResult | null | undefined): boolean => !!result && result.success === true && result.data !== false;

export function failureText(result: BackendResult | null | undefined, fallback: string): string {
  const msg = typeof result?.msg === 'string' ? result.msg.trim() : '';
  return msg || fallback;
}
