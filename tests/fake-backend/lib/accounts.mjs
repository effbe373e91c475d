// Which account a token or a key stands for. Tokens registered without an account belong to the demo account.
import { DEMO, onlineIdOf } from './demo.mjs';

export const DEFAULT_ACCOUNT_ID = DEMO.accountId;

export function accountOfToken(state, token) {
  return state.tokenAccounts.get(token) ?? DEFAULT_ACCOUNT_ID;
}

/** A socket or offline-queue key names an account by its online id or by its id. */
export function keyBelongsTo(accountId, key) {
  return typeof key === 'string' && (key === accountId || key === onlineIdOf(accountId));
}

/** The teams an account belongs to, as the workspace records them. */
export function tenantsOf(state, accountId) {
  return state.workspace?.accounts[accountId]?.tenantIds ?? [];
}
