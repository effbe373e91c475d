// Secrets never reach the log: session tokens, passwords, one-time codes, cookies and
// Authorization/satoken values are replaced before a line is kept or sent to the native log.
// The names are those the program's own calls use for secrets: the login's one-time code
// (checkCode), the token handed to the secret store (plaintext), the QR-login key, and every
// kind of token.

export const REDACTED = '[REDACTED]';

const SENSITIVE_NAME = String.raw`[\w-]*(?:token|password|passwd|secret|otp|cookie|authorization|satoken|smscode|verifycode|checkcode|plaintext|loginkey)[\w-]*`;

const sensitiveKey = new RegExp(`^${SENSITIVE_NAME}$`, 'i');

// A header-style cookie list runs to the end of its line ("Cookie: a=1; b=2").
const cookieHeader = /\b((?:set-)?cookie)(\s*:\s*)(?!["'])[^\r\n]+/gi;
// name=value, name: value, "name": "value", 'name': value; an auth scheme before the value is taken with it.
const keyValue = new RegExp(
  String.raw`(["']?)\b(${SENSITIVE_NAME})\1(\s*[:=]\s*)(?!\[REDACTED\])("(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'|(?:(?:Bearer|Basic)\s+)?[^\s,;&}\]"']+)`,
  'gi',
);
const bearer = /\b(Bearer|Basic)\s+(?!\[REDACTED\])[A-Za-z0-9._~+/=-]{8,}/g;

export function isSensitiveKey(key: string): boolean {
  return sensitiveKey.test(key);
}

/** JSON.stringify replacer that hides the values of sensitive keys. */
export function redactingReplacer(key: string, value: unknown): unknown {
  // Flags such as hasToken: true say nothing secret and help when reading the log.
  if (key && isSensitiveKey(key) && value !== null && value !== undefined && value !== '' && typeof value !== 'boolean') return REDACTED;
  return value;
}

export function redactText(text: string): string {
  return text
    .replace(cookieHeader, (_m, name: string, sep: string) => `${name}${sep}${REDACTED}`)
    .replace(keyValue, (_m, quote: string, name: string, sep: string, value: string) => {
      const quoted = value.startsWith('"') ? `"${REDACTED}"` : value.startsWith("'") ? `'${REDACTED}'` : REDACTED;
      return `${quote}${name}${quote}${sep}${quoted}`;
    })
    .replace(bearer, (_m, scheme: string) => `${scheme} ${REDACTED}`);
}
