// Who is asking: the account of the request's token, the team it names in "x-tenant-id" (else the account's last
// team) and the employee the account is there.
import { accountOfToken } from '../accounts.mjs';
import { employeeOf, failed } from './store.mjs';

export class Refusal extends Error {
  constructor(envelope) {
    super(envelope.msg);
    this.envelope = envelope;
  }
}

/** The viewer of a request, or a refusal when the account is not in the team it names. */
export function viewerOf(ctx) {
  const ws = ctx.state.workspace;
  const accountId = accountOfToken(ctx.state, ctx.token);
  const account = ws.accounts[accountId] ?? { id: accountId, name: '', tenantIds: [], lastTenantId: null };
  const asked = typeof ctx.headers?.['x-tenant-id'] === 'string' ? ctx.headers['x-tenant-id'].trim() : '';
  const tenantId = asked || account.lastTenantId || account.tenantIds[0];
  if (!account.tenantIds.includes(tenantId)) throw new Refusal(failed('不是此團隊的成員', 'TENANT_FORBIDDEN'));
  const tenant = ws.tenants[tenantId];
  const employee = employeeOf(tenant, accountId);
  return { ws, state: ctx.state, accountId, account, tenant, tenantId, employee, memberId: employee?.id ?? accountId, name: employee?.name ?? account.name };
}

/** Wraps a handler (viewer, request, args, ctx) so a refusal answers its envelope; `args` are the root field's arguments. */
export function withViewer(handler) {
  return (variables, ctx) => {
    try {
      return handler(viewerOf(ctx), variables?.request ?? {}, variables ?? {}, ctx);
    } catch (error) {
      if (error instanceof Refusal) return error.envelope;
      throw error;
    }
  };
}

export const refuse = (msg, code) => {
  throw new Refusal(failed(msg, code));
};

/** The item by id, or a refusal "<what> 不存在". */
export function must(item, what, code = 'NOT_FOUND') {
  if (!item) refuse(`${what} 不存在`, code);
  return item;
}
