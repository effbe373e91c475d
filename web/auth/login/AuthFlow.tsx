import { useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '@/ui/button';
import { useAuthStore } from '../auth-store';
import { getLoginServices } from '../login-services';
import {
  DEFAULT_COUNTRY_CODE,
  MAX_IMAGE_BYTES,
  PHONE_COUNTRIES,
  checkCompanyAddress,
  checkCompanyName,
  checkCompanyPhone,
  checkCompanyWebsite,
  checkDisplayName,
  checkOtpCode,
  checkPhoneNumber,
  digitsOnly,
} from '../login-validation';
import { showLoginText } from './login-texts';
import { cn } from '@/ui/cn';

interface Props {
  initialStep: 'phone_otp';
  onExit(): void;
}

const errorText = (error: unknown, fallback: string) => (error instanceof Error && error.message ? error.message : fallback);

function Field({ label, error, children }: { label: string; error?: string | null; children: ReactNode }) {
  const { t } = useTranslation('auth');
  return (
    <label className="flex w-72 flex-col gap-1 text-sm">
      <span className="text-slate-700">{label}</span>
      {children}
      {error && <span className="text-xs text-red-600" role="alert">{showLoginText(t, error)}</span>}
    </label>
  );
}

const inputClass = 'rounded-md border border-slate-300 px-3 py-2 text-sm';

export function AuthFlow({ initialStep, onExit }: Props) {
  const step = useAuthStore((s) => s.authStep);
  // The avatar picked in the name step is sent when the registration completes in the company step.
  const [avatar, setAvatar] = useState<File | null>(null);
  useEffect(() => {
    const store = useAuthStore.getState();
    store.setAuthMethod('phone');
    store.setAuthStep(initialStep);
  }, [initialStep]);
  const toPhone = () => useAuthStore.getState().setAuthStep('phone_otp');
  if (step === 'name_input') return <NameStep avatar={avatar} onAvatar={setAvatar} onBack={toPhone} />;
  if (step === 'company_input') return <CompanyStep avatar={avatar} onBack={toPhone} />;
  return <PhoneStep onBack={onExit} />;
}

function PhoneStep({ onBack }: { onBack(): void }) {
  const { t } = useTranslation('auth');
  const [country, setCountry] = useState(DEFAULT_COUNTRY_CODE);
  const [phone, setPhone] = useState('');
  const [code, setCode] = useState('');
  const [countdown, setCountdown] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [verifying, setVerifying] = useState(false);
  const requestId = useAuthStore((s) => s.tempRequestId);

  useEffect(() => {
    if (countdown <= 0) return;
    const timer = setTimeout(() => setCountdown((c) => c - 1), 1000);
    return () => clearTimeout(timer);
  }, [countdown]);

  const dial = PHONE_COUNTRIES.find((c) => c.code === country)!.dialCode;
  const fullNumber = `${dial}${phone}`.replace(/\s+/g, '');

  const sendCode = async () => {
    const problem = checkPhoneNumber(phone);
    setError(problem);
    if (problem) return;
    try {
      const answer = await getLoginServices().requestOtp(fullNumber);
      useAuthStore.getState().setTempRequestId(answer.onceToken);
      useAuthStore.getState().setTempPhone(fullNumber);
      setCountdown(answer.validSecond);
    } catch (e) {
      setError(errorText(e, '傳送驗證碼失敗'));
    }
  };

  const verify = async () => {
    const problem = checkPhoneNumber(phone) ?? checkOtpCode(code);
    if (problem) return setError(problem);
    if (!requestId) return setError('請先傳送驗證碼');
    setVerifying(true);
    setError(null);
    try {
      const services = getLoginServices();
      const session = await services.verifyOtp({ phone: fullNumber, code, requestId });
      if (session.isNewUser) {
        const store = useAuthStore.getState();
        store.verifyOtpSuccess(true, session.token);
        useAuthStore.setState({ user: session.user });
        store.updateTempProfile({ phone: fullNumber });
      } else {
        await services.completeLogin(session);
      }
    } catch (e) {
      setError(errorText(e, '驗證碼錯誤'));
    } finally {
      setVerifying(false);
    }
  };

  return (
    <section className="flex flex-col items-center gap-3" data-testid="phone-login">
      <h1 className="text-lg font-semibold">{t('phoneOtp.title')}</h1>
      <Field label={t('phoneOtp.phoneLabel')}>
        <div className="flex gap-2">
          <select
            className={inputClass}
            value={country}
            onChange={(e) => {
              setCountry(e.target.value);
              setPhone('');
              setCode('');
              setCountdown(0);
            }}
          >
            {PHONE_COUNTRIES.map((c) => (
              <option key={c.code} value={c.code}>
                {t(`phoneOtp.countries.${c.nameKey}`)} {c.dialCode}
              </option>
            ))}
          </select>
          <input
            className={cn(inputClass, 'flex-1')}
            inputMode="numeric"
            placeholder={t('phoneOtp.phonePlaceholder')}
            value={phone}
            onChange={(e) => setPhone(digitsOnly(e.target.value, 15))}
          />
        </div>
      </Field>
      <Field label={t('phoneOtp.otpLabel')}>
        <div className="flex gap-2">
          <input
            className={cn(inputClass, 'flex-1')}
            inputMode="numeric"
            placeholder={t('phoneOtp.otpPlaceholder')}
            value={code}
            onChange={(e) => setCode(digitsOnly(e.target.value, 6))}
          />
          <Button variant="outline" onClick={() => void sendCode()} disabled={countdown > 0}>
            {countdown > 0 ? t('phoneOtp.resendIn', { count: countdown }) : t('phoneOtp.sendOtp')}
          </Button>
        </div>
      </Field>
      {error && <p className="text-sm text-red-600" role="alert">{showLoginText(t, error)}</p>}
      <Button onClick={() => void verify()} disabled={!phone || code.length !== 6 || verifying}>
        {verifying ? t('phoneOtp.verifying') : t('phoneOtp.continue')}
      </Button>
      <Button variant="ghost" onClick={onBack}>
        {t('phoneOtp.back')}
      </Button>
    </section>
  );
}

function NameStep({ avatar, onAvatar, onBack }: { avatar: File | null; onAvatar(file: File | null): void; onBack(): void }) {
  const { t } = useTranslation('auth');
  const [name, setName] = useState('');
  const [error, setError] = useState<string | null>(null);
  const preview = useObjectUrl(avatar);

  const pickAvatar = (file: File | undefined) => {
    if (!file) return;
    if (file.size > MAX_IMAGE_BYTES) {
      onAvatar(null);
      return setError('頭像圖片大小不能超過 5MB');
    }
    setError(null);
    onAvatar(file);
  };
  const next = () => {
    const problem = checkDisplayName(name);
    if (problem) return setError(problem);
    const store = useAuthStore.getState();
    store.updateTempProfile({ name: name.trim() });
    store.setAuthStep('company_input');
  };

  return (
    <section className="flex flex-col items-center gap-3" data-testid="name-step">
      <h1 className="text-lg font-semibold">{t('nameForm.title')}</h1>
      {preview && <img src={preview} alt={t('nameForm.avatarAlt')} className="h-16 w-16 rounded-full object-cover" />}
      <input type="file" accept="image/*" data-testid="avatar-input" onChange={(e) => pickAvatar(e.target.files?.[0])} />
      <Field label={t('nameForm.label')} error={error}>
        <input className={inputClass} placeholder={t('nameForm.placeholder')} value={name} onChange={(e) => setName(e.target.value)} />
      </Field>
      <Button onClick={next}>{t('nameForm.continue')}</Button>
      <Button variant="ghost" onClick={onBack}>
        {t('nameForm.back')}
      </Button>
    </section>
  );
}

type CompanyField = 'name' | 'website' | 'phone' | 'address';
const COMPANY_CHECKS: Record<CompanyField, (v: string) => string | null> = {
  name: checkCompanyName,
  website: checkCompanyWebsite,
  phone: checkCompanyPhone,
  address: checkCompanyAddress,
};

/** An address for showing `file`, revoked when the file changes or the step closes. */
function useObjectUrl(file: File | null): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (!file) return setUrl(null);
    const made = URL.createObjectURL(file);
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [file]);
  return url;
}

function CompanyStep({ avatar, onBack }: { avatar: File | null; onBack(): void }) {
  const { t } = useTranslation('auth');
  const [values, setValues] = useState<Record<CompanyField, string>>({ name: '', website: '', phone: '', address: '' });
  const [errors, setErrors] = useState<Partial<Record<CompanyField, string | null>>>({});
  const [failure, setFailure] = useState<string | null>(null);

  const set = (field: CompanyField, value: string) => {
    setValues((v) => ({ ...v, [field]: value }));
    setErrors((e) => ({ ...e, [field]: value === '' ? null : COMPANY_CHECKS[field](value) }));
  };
  const pickPhoto = (file: File | undefined) => {
    if (file && file.size > MAX_IMAGE_BYTES) window.alert(showLoginText(t, '圖片大小不能超過5MB'));
  };
  const canConfirm =
    values.name !== '' && values.phone !== '' && values.address !== '' && Object.values(errors).every((e) => !e);

  const confirm = async () => {
    const all = Object.fromEntries(
      (Object.keys(COMPANY_CHECKS) as CompanyField[]).map((f) => [f, COMPANY_CHECKS[f](values[f])]),
    ) as Record<CompanyField, string | null>;
    setErrors(all);
    if (Object.values(all).some(Boolean)) return;
    try {
      const services = getLoginServices();
      const storedName = useAuthStore.getState().user?.name;
      const session = await services.updateProfile(storedName, avatar ?? undefined);
      await services.completeLogin(session);
      const website = values.website.trim();
      useAuthStore.getState().updateTempProfile({
        phone: session.user.phone,
        lineId: session.user.lineId,
        name: session.user.name,
        company: {
          name: values.name.trim(),
          ...(website ? { website } : {}),
          phone: values.phone.replace(/\s+/g, ''),
          address: values.address.trim(),
        },
      });
    } catch (e) {
      setFailure(errorText(e, ''));
    }
  };

  const input = (field: CompanyField, label: string) => (
    <Field label={t(label)} error={errors[field]}>
      <input
        className={inputClass}
        placeholder={t(`companyForm.placeholders.${field === 'name' ? 'companyName' : `company${field[0].toUpperCase()}${field.slice(1)}`}`)}
        value={values[field]}
        onChange={(e) => set(field, e.target.value)}
      />
    </Field>
  );

  return (
    <section className="flex flex-col items-center gap-3" data-testid="company-step">
      <h1 className="text-lg font-semibold">{t('companyForm.title')}</h1>
      {input('name', 'companyForm.companyName')}
      <Field label={t('companyForm.companyPhoto')}>
        <input type="file" accept="image/*" onChange={(e) => pickPhoto(e.target.files?.[0])} />
      </Field>
      {input('website', 'companyForm.companyWebsite')}
      {input('phone', 'companyForm.companyPhone')}
      {input('address', 'companyForm.companyAddress')}
      {failure && <p className="text-sm text-red-600" role="alert" data-testid="company-failure">{showLoginText(t, failure)}</p>}
      <Button onClick={() => void confirm()} disabled={!canConfirm}>
        {t('companyForm.submit')}
      </Button>
      <Button variant="ghost" onClick={onBack}>
        {t('companyForm.back')}
      </Button>
    </section>
  );
}
