// What the login screens need from the rest of the workspace: the auth repository's login calls,
// the QR URL, the environment switch and completeLogin. Installed by the data layer at start-up.
import type { LoginAnswer } from './qr-login-cycle';
import type { AuthSession } from './records';

export type AppEnvironment = 'dev' | 'local' | 'qa' | 'uat' | 'prod';
export const ENVIRONMENTS: readonly AppEnvironment[] = ['dev', 'local', 'qa', 'uat', 'prod'];

export interface LoginServices {
  requestQrCodeLogin(): Promise<string>;
  loginWithQrCode(onceToken: string): Promise<LoginAnswer>;
  checkRememberMeKova(): Promise<{ onceToken: string; rememberMe: boolean }>;
  loginWithAutoKova(request: { accountId: string; onceToken: string; tokenId?: string }): Promise<LoginAnswer>;
  requestOtp(fullNumber: string): Promise<{ onceToken: string; validSecond: number }>;
  verifyOtp(request: { phone: string; code: string; requestId: string }): Promise<AuthSession>;
  updateProfile(name: string | undefined, file?: File): Promise<AuthSession>;
  completeLogin(session: AuthSession): Promise<void>;
  /** Whether a sign-in is kept for the next start (false without a Secret Service). */
  sessionKept(): Promise<boolean>;
  qrLoginUrl(onceToken: string): string;
  currentEnvironment(): AppEnvironment;
  switchAppEnvironment(environment: AppEnvironment): void;
  enablePhoneLogin: boolean;
  /** Log context of a failed poll: the environment and the GraphQL endpoint. */
  describeEndpoint(): string;
}

let services: LoginServices | null = null;

export function setLoginServices(next: LoginServices): void {
  services = next;
}

export function getLoginServices(): LoginServices {
  if (!services) throw new Error('login services are not installed');
  return services;
}
