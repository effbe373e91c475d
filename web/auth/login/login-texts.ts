// The login flows report their outcomes in the default language's words; the screens show them in
// the user's language through this table. Texts from the server pass through unchanged.
import type { TFunction } from 'i18next';

export const LOGIN_TEXT_KEYS: Readonly<Record<string, string>> = {
  手機端已拒絕登入: 'loginPage.scanRejected',
  'QRCode 狀態檢查失敗': 'loginPage.scanStatusCheckFailed',
  'QRCode 生成失敗': 'loginPage.qrCodeGenerationFailed',
  已經拒絕了: 'rememberedLogin.status.reject',
  '登入確認失敗，請切換帳號重新掃碼': 'rememberedLogin.status.error',
  請輸入您的手機號碼: 'phoneOtp.errors.phoneRequired',
  請輸入有效的手機號碼: 'phoneOtp.errors.phoneInvalid',
  手機號碼只能包含數字: 'phoneOtp.errors.phoneDigitsOnly',
  請輸入驗證碼: 'phoneOtp.errors.otpRequired',
  請輸入6位數字驗證碼: 'phoneOtp.errors.otpInvalid',
  傳送驗證碼失敗: 'phoneOtp.errors.sendOtpFailed',
  請先傳送驗證碼: 'phoneOtp.errors.requestOtpFirst',
  驗證碼錯誤: 'phoneOtp.errors.otpIncorrect',
  請輸入您的姓名: 'nameForm.errors.required',
  姓名不能超過20個字元: 'nameForm.errors.tooLong',
  '頭像圖片大小不能超過 5MB': 'nameForm.errors.avatarTooLarge',
  請輸入公司或團隊名稱: 'companyForm.errors.companyNameRequired',
  '公司/團隊名稱字數上限18個字元': 'companyForm.errors.companyNameTooLong',
  請確認公司網址格式是否正確: 'companyForm.errors.companyWebsiteInvalid',
  請輸入公司電話: 'companyForm.errors.companyPhoneRequired',
  請確認電話號碼格式: 'companyForm.errors.companyPhoneInvalid',
  請輸入地址: 'companyForm.errors.companyAddressRequired',
  請確認地址格式是否正確: 'companyForm.errors.companyAddressInvalid',
  圖片大小不能超過5MB: 'companyForm.errors.photoTooLarge',
};

export function showLoginText(t: TFunction, text: string | null | undefined): string {
  if (!text) return '';
  const key = LOGIN_TEXT_KEYS[text];
  return key ? t(key, { ns: 'auth' }) : text;
}
