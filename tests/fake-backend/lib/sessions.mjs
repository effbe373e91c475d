// The login operations and the phone's side of them: QR and remembered logins wait for the phone to scan and
// agree (or reject) through the control API; one-time codes log the demo account in with the test code.
import { randomUUID } from 'node:crypto';
import { accountOfPhone, loginWithThird } from './account-profile.mjs';
import { accountOfToken, DEFAULT_ACCOUNT_ID } from './accounts.mjs';
import { failed, loginResult, ok } from './demo.mjs';
import { issueToken, record } from './state.mjs';

const OTP_VALID_SECONDS = 300;
const LOGIN_TYPES = { qr: 'QRCode', remember: 'AutoKova', otp: 'Mobile', line: 'Line' };
const PHONE_ACTIONS = new Set(['Scan', 'Agree', 'Reject']);
const invalidOnceToken = () => failed('onceToken 無效或已失效', 'ONCE_TOKEN_INVALID');

function createOnceToken(state, kind, fields = {}) {
  const onceToken = `${kind}-${randomUUID()}`;
  state.onceTokens.set(onceToken, { kind, status: 'Wait', createdAt: Date.now(), ...fields });
  state.lastOnceToken[kind] = onceToken;
  record(state, { kind: 'phone', event: 'issued', onceTokenKind: kind, onceToken });
  return onceToken;
}

/** A login of `accountId` with a fresh token; an account that has not set its name yet ('') is a new user. */
function loginOf(state, accountId, loginStatus, kind) {
  const tokenId = issueToken(state, accountId);
  const name = state.accountNames.get(accountId);
  return ok(loginResult(tokenId, { workspace: state.workspace, accountId, loginStatus, loginType: LOGIN_TYPES[kind], ...(name !== undefined ? { name } : {}) }));
}

function issueLogin(state, entry, accountId, loginStatus) {
  entry.consumed = true;
  return loginOf(state, accountId, loginStatus, entry.kind);
}

/** One poll of a QR or remembered login. An agreed once token answers its login once and is then used up. */
function pollOnceToken(state, kind, request) {
  const entry = state.onceTokens.get(request?.onceToken);
  if (!entry || entry.kind !== kind || entry.consumed) return invalidOnceToken();
  if (kind === 'remember' && entry.requestedBy !== request?.accountId) return failed('帳號與登入憑證不符', 'ACCOUNT_MISMATCH');
  if (entry.status === 'Agree') return issueLogin(state, entry, entry.accountId, 'Agree');
  if (entry.status === 'Reject') entry.consumed = true;
  // A remembered login is already in the phone's hands when it is asked for: until the phone decides, the service
  // answers "Scan" (waiting for the confirmation), which the client keeps polling; "Wait" would end its polling.
  if (kind === 'remember' && entry.status === 'Wait') return ok({ loginStatus: 'Scan' });
  return ok({ loginStatus: entry.status });
}

/**
 * The phone acting on a once token: "Scan", "Agree" (logging in `accountId`, by default the account the token
 * was asked for) or "Reject". Answers the new state, or { error } when the token is unknown or already settled.
 */
export function phoneAct(state, { onceToken, kind = 'qr', action, accountId }) {
  const token = onceToken ?? state.lastOnceToken[kind];
  const entry = state.onceTokens.get(token);
  if (!PHONE_ACTIONS.has(action)) return { status: 400, error: 'action must be Scan, Agree or Reject' };
  if (!entry || entry.kind === 'otp') return { status: 404, error: token ? `no QR or remembered login once token ${token}` : `no ${kind} once token issued yet` };
  if (entry.consumed || ['Agree', 'Reject'].includes(entry.status)) return { status: 409, error: `once token already ${entry.status}` };
  entry.status = action;
  if (action === 'Agree') entry.accountId = accountId ?? entry.requestedBy ?? DEFAULT_ACCOUNT_ID;
  record(state, { kind: 'phone', event: action, onceTokenKind: entry.kind, onceToken: token, accountId: entry.accountId });
  return { onceToken: token, kind: entry.kind, status: entry.status, accountId: entry.accountId ?? null };
}

/** What a test may read about the once tokens: the last of each kind and every token's state. */
export function onceTokenReport(state) {
  const tokens = [...state.onceTokens].map(([onceToken, { kind, status, accountId, requestedBy, consumed, createdAt }]) =>
    ({ onceToken, kind, status, accountId: accountId ?? null, requestedBy: requestedBy ?? null, consumed: !!consumed, createdAt }));
  return { last: state.lastOnceToken, rememberMe: state.rememberMe, onceTokens: tokens };
}

function requestOtp(state, request) {
  const countryCode = String(request?.countryCode ?? '').trim();
  const mobile = String(request?.mobile ?? '').trim();
  if (!countryCode || !mobile) return failed('手機號碼不可為空', 'MOBILE_REQUIRED');
  const onceToken = createOnceToken(state, 'otp', { countryCode, mobile });
  return ok({ onceToken, validSecond: OTP_VALID_SECONDS });
}

function loginWithOtp(state, request) {
  const entry = state.onceTokens.get(request?.onceToken);
  if (!entry || entry.kind !== 'otp' || entry.consumed || Date.now() - entry.createdAt > OTP_VALID_SECONDS * 1000) {
    return invalidOnceToken();
  }
  if (String(request?.checkCode ?? '') !== state.otpCode) return failed('驗證碼錯誤', 'OTP_INVALID');
  return issueLogin(state, entry, accountOfPhone(state, entry.countryCode, entry.mobile), 'Success');
}

/** Handlers by operation name, merged into the demo scenario. */
export const sessionHandlers = {
  RequestQrCodeLogin: (_v, ctx) => ok(createOnceToken(ctx.state, 'qr')),
  LoginWithQRcode: (v, ctx) => pollOnceToken(ctx.state, 'qr', v.request),
  CheckRememberMeKova: (_v, { state, token }) => {
    const requestedBy = accountOfToken(state, token);
    const agreed = state.rememberMe ? { status: 'Agree', accountId: requestedBy } : {};
    return ok({ onceToken: createOnceToken(state, 'remember', { requestedBy, ...agreed }), rememberMe: state.rememberMe });
  },
  LoginWithAutoKova: (v, ctx) => pollOnceToken(ctx.state, 'remember', v.request),
  RequestLoginOtp: (v, ctx) => requestOtp(ctx.state, v.request),
  LoginWithOtp: (v, ctx) => loginWithOtp(ctx.state, v.request),
  Logout: (_v, { state, token }) => {
    state.revoked.add(token);
    return ok(true);
  },
  LoginWithThird: (v, { state }) => loginWithThird(state, v.request, (accountId) => loginOf(state, accountId, 'Success', 'line')),
};
