// What an account owns beside its logins: the phone number and LINE ids it signs in with, its name and avatar,
// its third-party bindings and the issue reports it filed. A number or LINE id never seen before opens a new
// account without a name, which the client then registers (name, avatar).
import { createHash, randomUUID } from 'node:crypto';
import { accountOfToken, DEFAULT_ACCOUNT_ID } from './accounts.mjs';
import { failed, ok } from './demo.mjs';
import { adminHandlers } from './workspace/admin.mjs';
import { employeeOf } from './workspace/store.mjs';

/** The number the demo account signs in with. */
const DEMO_PHONE = '886900000000';
const REPAIR_TYPES = new Set(['Room', 'Addressbook', 'Message', 'Call', 'Video', 'Other']);

const digits = (value) => String(value ?? '').replace(/\D/g, '');
/** "+886" and "0900000000" name the same line as "886" and "900000000". */
const phoneKey = (countryCode, mobile) => `${digits(countryCode)}${digits(mobile).replace(/^0+/, '')}`;
const shortHash = (text) => createHash('sha256').update(text).digest('hex').slice(0, 12);

function openAccount(state, seed) {
  const accountId = `acc-${shortHash(seed)}`;
  if (!state.accountNames.has(accountId)) state.accountNames.set(accountId, '');
  return accountId;
}

/** The account a phone number signs in; a new one (without a name) for a number never seen. */
export function accountOfPhone(state, countryCode, mobile) {
  const key = phoneKey(countryCode, mobile);
  if (key === DEMO_PHONE) return DEFAULT_ACCOUNT_ID;
  return openAccount(state, `phone:${key}`);
}

/** The account's employee in each of its teams, where its name and avatar show. */
function employeesOf(state, accountId) {
  const ws = state.workspace;
  return (ws.accounts[accountId]?.tenantIds ?? []).map((id) => employeeOf(ws.tenants[id], accountId)).filter(Boolean);
}

function lineAccount(state, scopeId) {
  const bound = state.scopes.find((s) => s.channel === 'Line' && s.scopeId === scopeId);
  if (bound) return { accountId: bound.accountId, hasAccount: true };
  const accountId = openAccount(state, `line:${scopeId}`);
  state.scopes.push(scopeItem(accountId, 'Line', scopeId, ''));
  return { accountId, hasAccount: false };
}

function scopeItem(accountId, channel, scopeId, name) {
  const now = Date.now();
  return { id: randomUUID(), accountId, channel, scopeId, name, createTime: now, updateTime: now };
}

/** LINE login: `issue(accountId)` answers the login of the account the LINE id is bound to. */
export function loginWithThird(state, request, issue) {
  if (request?.thirdChannel !== 'Line') return failed('不支援的第三方渠道', 'CHANNEL_UNSUPPORTED');
  const scopeId = String(request?.scopeId ?? '').trim();
  if (!scopeId) return failed('scopeId 不可為空', 'SCOPE_REQUIRED');
  const { accountId, hasAccount } = lineAccount(state, scopeId);
  return { ...issue(accountId), hasAccount };
}

export const accountHandlers = {
  UpdateAccountName: (v, { state, token }) => {
    const name = String(v.request?.name ?? '').trim();
    if (!name) return failed('姓名不可為空', 'NAME_REQUIRED');
    const accountId = accountOfToken(state, token);
    state.accountNames.set(accountId, name);
    const account = state.workspace.accounts[accountId];
    if (account) account.name = name;
    for (const employee of employeesOf(state, accountId)) employee.name = name;
    return ok(true);
  },
  // The file arrives as the multipart reader placed it; its bytes become a file the download paths serve.
  UpdateAccountAvatar: (v, { state, token }) => {
    const file = v.input?.file;
    if (!file?.data) return failed('缺少頭像檔案', 'FILE_REQUIRED');
    const avatarId = `avatar-${randomUUID()}`;
    state.files.set(avatarId, { name: file.filename, mimeType: file.mimeType, data: file.data });
    const accountId = accountOfToken(state, token);
    state.accountAvatars.set(accountId, avatarId);
    for (const employee of employeesOf(state, accountId)) employee.avatarId = avatarId;
    return ok(avatarId);
  },
  // An avatar an account uploaded comes back as it was sent; the team's own avatars are the workspace's.
  GetAvatarBase64: (v, ctx) => {
    const file = ctx.state.files.get(String(v.request?.avatarId ?? ''));
    return file ? ok(file.data.toString('base64')) : adminHandlers.GetAvatarBase64(v, ctx);
  },
  AccountScopeItems: (_v, { state, token }) => {
    const accountId = accountOfToken(state, token);
    return ok(state.scopes.filter((s) => s.accountId === accountId));
  },
  BindAccountScope: (v, { state, token }) => {
    const { accountId, channel, scopeId, name = '' } = v.request ?? {};
    if (accountId !== accountOfToken(state, token)) return failed('帳號與登入者不符', 'ACCOUNT_MISMATCH');
    if (!channel || !scopeId) return failed('channel 與 scopeId 不可為空', 'SCOPE_REQUIRED');
    if (state.scopes.some((s) => s.channel === channel && s.scopeId === scopeId && s.accountId !== accountId)) {
      return failed('此第三方帳號已綁定其他帳號', 'SCOPE_TAKEN');
    }
    state.scopes = state.scopes.filter((s) => !(s.accountId === accountId && s.channel === channel));
    const item = scopeItem(accountId, channel, scopeId, name);
    state.scopes.push(item);
    // The schema types the answer as the list of AccountScopeItems: the new binding is its one entry.
    return ok([item]);
  },
  UnbindAccountScope: (v, { state, token }) => {
    const { accountId, channel } = v.request ?? {};
    if (accountId !== accountOfToken(state, token)) return failed('帳號與登入者不符', 'ACCOUNT_MISMATCH');
    const before = state.scopes.length;
    state.scopes = state.scopes.filter((s) => !(s.accountId === accountId && s.channel === channel));
    return ok(state.scopes.length < before);
  },
  BaseRepair: (v, { state, token }) => {
    const { type, name, explain = '', fileItems = [] } = v.request ?? {};
    if (!REPAIR_TYPES.has(type)) return failed('問題類型無效', 'TYPE_INVALID');
    if (!String(name ?? '').trim()) return failed('標題不可為空', 'NAME_REQUIRED');
    const files = (Array.isArray(fileItems) ? fileItems : Object.values(fileItems ?? {}))
      .filter(Boolean)
      // A text attachment (the desktop log) is kept readable, so the team can read what the client sent.
      .map(({ filename, mimeType, size, data }) => ({ filename, mimeType, size, ...(String(mimeType).startsWith('text/') && data ? { text: data.toString('utf8') } : {}) }));
    state.repairs.push({ id: randomUUID(), accountId: accountOfToken(state, token), type, name, explain, files });
    return ok(true);
  },
};
