// The URL encoded in the login QR code: the once token enciphered under the QR-login key.
import AES from 'crypto-js/aes';
import Utf8 from 'crypto-js/enc-utf8';
import Base64 from 'crypto-js/enc-base64';
import ECB from 'crypto-js/mode-ecb';
import Pkcs7 from 'crypto-js/pad-pkcs7';

export function encryptQrPayload(payload: string, qrLoginKey: string): string {
  if (qrLoginKey.length !== 16) throw new Error('qrLoginKey must be 16 characters');
  const encrypted = AES.encrypt(Utf8.parse(payload), Utf8.parse(qrLoginKey), { mode: ECB, padding: Pkcs7 });
  return encrypted.ciphertext.toString(Base64);
}

export function buildQrLoginUrl(onceToken: string, webOrigin: string, qrLoginKey: string): string {
  const data = encryptQrPayload(JSON.stringify({ onceToken }), qrLoginKey);
  return `${webOrigin.replace(/\/+$/, '')}/desktop/login?data=${encodeURIComponent(data)}`;
}
