import { describe, expect, it } from 'vitest';
import {
  checkCompanyPhone,
  checkCompanyWebsite,
  checkOtpCode,
  checkPhoneNumber,
  digitsOnly,
  splitPhoneNumber,
} from './login-validation';

describe('phone and code checks', () => {
  it.each([
    ['', '請輸入您的手機號碼'],
    ['12345', '請輸入有效的手機號碼'],
    ['1234567890123456', '請輸入有效的手機號碼'],
    ['12a456', '手機號碼只能包含數字'],
    ['912345678', null],
  ])('phone %j', (value, expected) => expect(checkPhoneNumber(value)).toBe(expected));

  it.each([
    ['', '請輸入驗證碼'],
    ['12345', '請輸入6位數字驗證碼'],
    ['12345a', '請輸入6位數字驗證碼'],
    ['123456', null],
  ])('code %j', (value, expected) => expect(checkOtpCode(value)).toBe(expected));

  it('keeps digits only, up to the limit', () => {
    expect(digitsOnly('09 12-345 678 999 888', 15)).toBe('091234567899988');
  });
});

describe('splitting the full number', () => {
  it.each([
    ['+886 912 345 678', '+886', '912345678'],
    ['+8613800000000', '+86', '13800000000'],
    ['+4412345678', '+86', '4412345678'],
    ['0912345678', '+86', '0912345678'],
  ])('%s', (full, countryCode, mobile) => expect(splitPhoneNumber(full)).toEqual({ countryCode, mobile }));
});

describe('company fields', () => {
  it.each([
    ['example', null],
    ['http://example.com', null],
    ['', null],
    ['exa mple', '請確認公司網址格式是否正確'],
  ])('website %j', (value, expected) => expect(checkCompanyWebsite(value)).toBe(expected));

  it.each([
    ['', '請輸入公司電話'],
    ['(02) 2345-6789', null],
    ['+886-2-1234', null],
    ['123456', '請確認電話號碼格式'],
    ['12345678#', '請確認電話號碼格式'],
  ])('phone %j', (value, expected) => expect(checkCompanyPhone(value)).toBe(expected));
});
