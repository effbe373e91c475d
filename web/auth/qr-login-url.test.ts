import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { buildQrLoginUrl } from './qr-login-url';

const key = 'TestKey123456789';

describe('buildQrLoginUrl', () => {
  it('enciphers {"onceToken"} with AES-128-ECB/PKCS#7 so openssl reads it back', () => {
    const url = new URL(buildQrLoginUrl('once-token-42', 'https://web.example/', key));
    expect(url.origin + url.pathname).toBe('https://web.example/desktop/login');
    const data = url.searchParams.get('data')!;
    const plain = execFileSync(
      'openssl',
      ['enc', '-d', '-aes-128-ecb', '-K', Buffer.from(key).toString('hex'), '-base64', '-A'],
      { input: data },
    ).toString();
    expect(JSON.parse(plain)).toEqual({ onceToken: 'once-token-42' });
  });

  it('refuses a key that is not 16 characters', () => {
    expect(() => buildQrLoginUrl('x', 'https://w', 'short')).toThrow();
  });
});
