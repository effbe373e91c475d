// Field rules of the phone login and the new-account steps. Each check answers the text to show,
// or null when the value is fine.

export const PHONE_COUNTRIES = [
  { code: '86', nameKey: 'cn', dialCode: '+86' },
  { code: '886', nameKey: 'tw', dialCode: '+886' },
] as const;
export const DEFAULT_COUNTRY_CODE = '886';
export const MAX_IMAGE_BYTES = 5 * 1024 * 1024;

export const digitsOnly = (value: string, max: number) => value.replace(/\D+/g, '').slice(0, max);

export function checkPhoneNumber(value: string): string | null {
  if (value === '') return '請輸入您的手機號碼';
  if (!/^\d*$/.test(value)) return '手機號碼只能包含數字';
  if (value.length < 6 || value.length > 15) return '請輸入有效的手機號碼';
  return null;
}

export function checkOtpCode(value: string): string | null {
  if (value === '') return '請輸入驗證碼';
  if (!/^\d{6}$/.test(value)) return '請輸入6位數字驗證碼';
  return null;
}

/** Splits a full number into the country code and mobile the backend expects. */
export function splitPhoneNumber(fullNumber: string): { countryCode: string; mobile: string } {
  const n = fullNumber.replace(/\s+/g, '');
  if (n.startsWith('+886')) return { countryCode: '+886', mobile: n.slice(4) };
  if (n.startsWith('+86')) return { countryCode: '+86', mobile: n.slice(3) };
  if (n.startsWith('+')) return { countryCode: '+86', mobile: n.slice(1) };
  return { countryCode: '+86', mobile: n };
}

export function checkDisplayName(value: string): string | null {
  const name = value.trim();
  if (name === '') return '請輸入您的姓名';
  if ([...name].length > 20) return '姓名不能超過20個字元';
  return null;
}

export function checkCompanyName(value: string): string | null {
  const name = value.trim();
  if (name === '') return '請輸入公司或團隊名稱';
  if ([...name].length > 18) return '公司/團隊名稱字數上限18個字元';
  return null;
}

export function checkCompanyWebsite(value: string): string | null {
  const site = value.trim();
  if (site === '') return null;
  try {
    const url = new URL(site.startsWith('http') ? site : `https://${site}`);
    return url.protocol === 'http:' || url.protocol === 'https:' ? null : '請確認公司網址格式是否正確';
  } catch {
    return '請確認公司網址格式是否正確';
  }
}

export function checkCompanyPhone(value: string): string | null {
  const phone = value.replace(/\s+/g, '');
  if (phone === '') return '請輸入公司電話';
  return /^[\d()+-]{7,20}$/.test(phone) ? null : '請確認電話號碼格式';
}

export function checkCompanyAddress(value: string): string | null {
  const address = value.trim();
  if (address === '') return '請輸入地址';
  return [...address].length > 200 ? '請確認地址格式是否正確' : null;
}
