// The authorisation service the backend plays for Facebook and Instagram binding: a session is created,
// decided on its page in a browser or through the control API, and polled; a bound channel is listed flat
// whichever part of the request carried its credentials.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendPerFile } from './support.mjs';

const ctx = backendPerFile({ signedIn: true });

const SESSION = '{ success msg code data { state status channel authorizeUrl errorMessage accounts { id name accessToken groupCode } } }';
const DOCS = {
  create: `mutation CreateMetaOAuthSession($request: CreateMetaOAuthSessionRequest!) { createMetaOAuthSession(request: $request) ${SESSION} }`,
  poll: `query PollMetaOAuthSession($request: PollMetaOAuthSessionRequest!) { pollMetaOAuthSession(request: $request) ${SESSION} }`,
  bindLine: 'mutation BindLineChannel($request: BindLineChannelRequest!) { bindLineChannel(request: $request) { success msg data } }',
  channels: 'query PersonalTenantChannelList($request: PersonalTenantChannelListRequest!) { personalTenantChannelList(request: $request) { success data } }',
};

async function op(name, request) {
  const query = DOCS[name];
  const { status, body } = await ctx.api.post('/graphql', { query, operationName: query.match(/^(?:query|mutation) (\w+)/)[1], variables: { request } }, { satoken: 'tok-demo' });
  assert.equal(status, 200, JSON.stringify(body));
  return Object.values(body.data)[0];
}

test('a session stays pending until decided; each decision is what the poll answers', async () => {
  const cases = [
    { channel: 'facebook', decision: { action: 'Complete' }, want: { status: 'Completed', accounts: [{ id: 'fb-page-demo-1' }] } },
    { channel: 'instagram', decision: { action: 'Complete' }, want: { status: 'Completed', accounts: [{ id: 'ig-demo-1', groupCode: 'fb-page-demo-1' }] } },
    { channel: 'facebook', decision: { action: 'Reject', errorMessage: '使用者取消' }, want: { status: 'Failed', errorMessage: '使用者取消' } },
    { channel: 'facebook', decision: { action: 'Expire' }, want: { status: 'Expired' } },
  ];
  for (const { channel, decision, want } of cases) {
    const created = await op('create', { channel, serviceNumberId: 'sn-demo-1' });
    assert.equal(created.success, true, JSON.stringify(created));
    const { state, authorizeUrl } = created.data;
    assert.equal(authorizeUrl, `${ctx.backend.url}/meta/oauth/authorize?state=${state}`);
    assert.equal((await op('poll', { state })).data.status, 'Pending');
    await ctx.api.control('meta-oauth', { state, ...decision });
    const polled = (await op('poll', { state })).data;
    assert.equal(polled.status, want.status, channel);
    if (want.accounts) assert.deepEqual(polled.accounts.map((a, i) => Object.fromEntries(Object.keys(want.accounts[i]).map((k) => [k, a[k]]))), want.accounts);
    if (want.errorMessage) assert.equal(polled.errorMessage, want.errorMessage);
  }
});

test('refusals: an unknown channel or service number, an unknown session, a second decision', async () => {
  assert.equal((await op('create', { channel: 'tiktok', serviceNumberId: 'sn-demo-1' })).code, 'META_CHANNEL_UNSUPPORTED');
  assert.equal((await op('create', { channel: 'facebook', serviceNumberId: 'sn-none' })).code, 'SERVICE_NUMBER_NOT_FOUND');
  assert.equal((await op('poll', { state: 'nope' })).code, 'META_SESSION_NOT_FOUND');
  const { state } = (await op('create', { channel: 'facebook', serviceNumberId: 'sn-demo-1' })).data;
  await ctx.api.control('meta-oauth', { action: 'Complete' });
  const again = await fetch(`${ctx.backend.url}/__control/meta-oauth`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ state, action: 'Reject' }) });
  assert.equal(again.status, 409);
});

test('the authorisation page in a browser completes the session with its button', async () => {
  const { state, authorizeUrl } = (await op('create', { channel: 'facebook', serviceNumberId: 'sn-demo-1' })).data;
  const page = await (await fetch(authorizeUrl)).text();
  assert.match(page, /允許/);
  const answer = await fetch(authorizeUrl, { method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: `state=${state}&action=Complete` });
  assert.match(await answer.text(), /已授權/);
  assert.equal((await op('poll', { state })).data.status, 'Completed');
});

test('a LINE channel bound with its credentials inside lineDto is listed with them flat', async () => {
  const lineDto = { providerId: '1234567890', channelId: '2234567890', channelSecret: 'a'.repeat(32), serviceNumberId: 'sn-demo-1' };
  assert.equal((await op('bindLine', { serviceNumberId: 'sn-demo-1', channelType: 'Line', lineDto })).data, true);
  const { line } = (await op('channels', { tenantId: 'tenant-demo-1' })).data;
  assert.deepEqual({ providerId: line.providerId, channelId: line.channelId, channelSecret: line.channelSecret, serviceNumberId: line.serviceNumberId }, lineDto);
  assert.equal(line.lineDto, undefined);
});
