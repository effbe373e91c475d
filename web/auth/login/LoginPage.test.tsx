import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createTranslationInstance } from '@/i18n';
import { useAuthStore } from '../auth-store';
import { setLoginServices, type LoginServices } from '../login-services';
import { LoginPage } from './LoginPage';

function services(patch: Partial<LoginServices> = {}): LoginServices {
  return {
    requestQrCodeLogin: vi.fn(async () => 'once-1'),
    loginWithQrCode: vi.fn(async () => ({ loginStatus: 'Wait' })),
    checkRememberMeKova: vi.fn(async () => ({ onceToken: 'r-1', rememberMe: false })),
    loginWithAutoKova: vi.fn(async () => ({ loginStatus: 'Scan' })),
    requestOtp: vi.fn(async () => ({ onceToken: 'otp-1', validSecond: 60 })),
    verifyOtp: vi.fn(),
    updateProfile: vi.fn(),
    completeLogin: vi.fn(async () => {}),
    sessionKept: vi.fn(async () => true),
    qrLoginUrl: (token) => `https://web.example/desktop/login?data=${token}`,
    currentEnvironment: () => 'local',
    switchAppEnvironment: vi.fn(),
    enablePhoneLogin: false,
    describeEndpoint: () => 'local http://127.0.0.1/graphql',
    ...patch,
  };
}

function renderPage() {
  const i18n = createTranslationInstance('zh-TW');
  return render(
    <I18nextProvider i18n={i18n}>
      <MemoryRouter initialEntries={['/login']}>
        <Routes>
          <Route path="/login" element={<LoginPage />} />
          <Route path="/" element={<p>workspace</p>} />
        </Routes>
      </MemoryRouter>
    </I18nextProvider>,
  );
}

describe('LoginPage', () => {
  afterEach(cleanup);
  beforeEach(() => {
    localStorage.clear();
    sessionStorage.clear();
    useAuthStore.getState().reset();
  });

  it('opens the QR at once without a remembered account', async () => {
    const s = services();
    setLoginServices(s);
    renderPage();
    await waitFor(() => expect(screen.getByTestId('login-qr')).toBeInTheDocument());
    expect(s.requestQrCodeLogin).toHaveBeenCalledTimes(1);
    expect(screen.getByText('請使用手機版 Kova 掃描上方 QR Code 登入')).toBeInTheDocument();
  });

  it('waits for the button in remembered mode', async () => {
    const s = services();
    setLoginServices(s);
    useAuthStore.setState({ lastAccount: { accountId: 'acc-1', name: 'amy' }, token: 'tok-kept' });
    renderPage();
    expect(screen.getByTestId('remembered-login')).toBeInTheDocument();
    expect(screen.getByText('A')).toBeInTheDocument();
    expect(s.checkRememberMeKova).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('登入'));
    await waitFor(() => expect(screen.getByTestId('remembered-status')).toHaveTextContent('等待手機端確認'));
    fireEvent.click(screen.getByText('切換帳號'));
    await waitFor(() => expect(screen.getByTestId('scan-login')).toBeInTheDocument());
  });

  it('does not offer the remembered account when its token could not be kept (no keyring)', async () => {
    const s = services();
    setLoginServices(s);
    useAuthStore.setState({ lastAccount: { accountId: 'acc-1', name: 'amy' }, token: null });
    renderPage();
    await waitFor(() => expect(screen.getByTestId('login-qr')).toBeInTheDocument());
    expect(screen.queryByTestId('remembered-login')).toBeNull();
  });

  it.each([
    [{ ctrlKey: true, altKey: true, shiftKey: true, code: 'Digit9', key: '(' }, true],
    [{ metaKey: true, altKey: true, shiftKey: true, code: 'Numpad9', key: '9' }, true],
    [{ altKey: true, shiftKey: true, code: 'Digit9', key: '(' }, false],
  ])('the chord %j reveals the phone login: %s', async (chord, shown) => {
    setLoginServices(services());
    renderPage();
    await act(async () => {
      fireEvent.keyDown(window, chord);
    });
    expect(screen.queryByText('使用手機登入') !== null).toBe(shown);
  });

  it('shows a forced-logout reason once and keeps the error through the QR cycle', async () => {
    sessionStorage.setItem('kova_force_offline_reason', 'token expired');
    setLoginServices(services());
    renderPage();
    await waitFor(() => expect(screen.getByTestId('login-qr')).toBeInTheDocument());
    expect(screen.getByTestId('scan-status')).toHaveTextContent('登入狀態已失效，請重新掃碼登入');
    expect(sessionStorage.getItem('kova_force_offline_reason')).toBeNull();
  });
});
