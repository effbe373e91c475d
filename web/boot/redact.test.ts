import { describe, expect, it } from 'vitest';
import { redactText, redactingReplacer } from './redact';

describe('redactText', () => {
  it.each([
    ['{"token":"abc.def","id":1}', '{"token":"[REDACTED]","id":1}'],
    ['{"accessToken": "x1", "name":"Ann"}', '{"accessToken": "[REDACTED]", "name":"Ann"}'],
    ['login password=hunter2 user=bob', 'login password=[REDACTED] user=bob'],
    ['GET /api?satoken=abc123&page=2', 'GET /api?satoken=[REDACTED]&page=2'],
    ['Authorization: Bearer eyJhbGciOi.payload.sig', 'Authorization: [REDACTED]'],
    ['header satoken: 9f8e7d', 'header satoken: [REDACTED]'],
    ['Cookie: sid=1; theme=dark', 'Cookie: [REDACTED]'],
    ["{otpCode: '123456'}", "{otpCode: '[REDACTED]'}"],
    ['{"onceToken":"o-1","checkCode":"246810"}', '{"onceToken":"[REDACTED]","checkCode":"[REDACTED]"}'],
    ['LoginWithOtp checkCode=246810', 'LoginWithOtp checkCode=[REDACTED]'],
    ['{"plaintext":"eyJ.tok.en"}', '{"plaintext":"[REDACTED]"}'],
    ['qrLoginKey: 0123456789abcdef', 'qrLoginKey: [REDACTED]'],
    ['sent with Bearer abcdefghijklmnop', 'sent with Bearer [REDACTED]'],
    ['[ChatStore] loaded 20 rooms', '[ChatStore] loaded 20 rooms'],
    ['room token count 3', 'room token count 3'],
  ])('%s', (input, expected) => {
    expect(redactText(input)).toBe(expected);
  });
});

describe('redactingReplacer', () => {
  it('hides sensitive values at any depth and keeps the rest', () => {
    const text = JSON.stringify(
      { user: { name: 'Ann', password: 'p', session: { satoken: 't', refreshToken: 'r' } }, headers: { Authorization: 'Bearer t' }, otp: 123456, hasToken: true },
      redactingReplacer,
    );
    expect(text).toBe(
      '{"user":{"name":"Ann","password":"[REDACTED]","session":{"satoken":"[REDACTED]","refreshToken":"[REDACTED]"}},"headers":{"Authorization":"[REDACTED]"},"otp":"[REDACTED]","hasToken":true}',
    );
  });
});
