export const AUTH_EXPIRED_MESSAGE = '登录状态已失效，请重新登录';

const EXPIRED_CODES = [/^UNAUTHORIZED!?$/i, /^TOKEN_/i, /^LOGIN_/i];

const EXPIRED_MESSAGES = [
  /\b40[13]\b/,
  /\bunauthorized!?\b/i,
  /\bforbidden\b/i,
  /token\s*被踢下[線线]/i,
  /請重新登[錄录]/,
  /请重新登[录錄]/,
  /token\s*(expired|invalid)/i,
  /(expired|invalid)\s*token/i,
  /session\s*expired/i,
  /access\s*denied/i,
  /token\s*(不能為空|不能为空)/i,
  /登[錄录][狀状][態态]已失效/,
  /登录状态已失效/,
];

const FORBIDDEN_AUTH_WORDS = /unauthorized|forbidden|token|登[錄录]|登录/i;

interface ErrorFields {
  status?: unknown;
  code?: unknown;
  msg?: unknown;
  message?: unknown;
}

function fieldsOf(error: unknown): ErrorFields {
  if (error !== null && typeof error === 'object') {
    const e = error as ErrorFields;
    return { status: e.status, code: e.code, msg: e.msg, message: e.message };
  }
  return { message: String(error) };
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** Whether an error or envelope means the login is no longer valid. */
export function isAuthExpiredError(error: unknown): boolean {
  const { status, code, msg, message } = fieldsOf(error);
  const text = [nonEmptyText(message), nonEmptyText(msg)].filter((t) => t !== undefined).join('\n');
  const codeText = typeof code === 'string' ? code : '';
  const statusNumber = Number(status);
  if (statusNumber === 401) return true;
  if (codeText && EXPIRED_CODES.some((re) => re.test(codeText))) return true;
  if (EXPIRED_MESSAGES.some((re) => re.test(text))) return true;
  return statusNumber === 403 && FORBIDDEN_AUTH_WORDS.test(`${codeText}\n${text}`);
}
