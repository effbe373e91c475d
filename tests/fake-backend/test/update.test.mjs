// The desktop version the backend offers, and the download address of the offered installer.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startFakeBackend } from '../lib/app.mjs';
import { client } from './support.mjs';

const CHECK_VERSION = 'query CheckVersion { checkVersion { status success data { version upgradeKind description bundleId fileId } msg code timeCost } }';

let backend;
let api;
before(async () => {
  backend = await startFakeBackend({ port: 0 });
  api = client(backend);
  await api.control('tokens', { token: 'update-test' });
});
after(() => backend.close());

const checkVersion = async () => (await api.post('/graphql', { query: CHECK_VERSION, operationName: 'CheckVersion' })).body.data.checkVersion;
const downloadAddress = async (fileId) => {
  const response = await fetch(`${backend.url}/base/attachment/v1/file/download/redirect/url/${encodeURIComponent(fileId)}?downloadThumbnail=false`, {
    headers: { satoken: 'update-test' },
  });
  return (await response.json()).data.url;
};

test('offers the version this build carries until a newer one is set, then that one with its installer', async () => {
  assert.deepEqual((await checkVersion()).data, { version: '1.0.4', upgradeKind: 'None', description: '', bundleId: '', fileId: '' });

  const offer = { version: '1.0.5', upgradeKind: 'Force', description: '<p>Faster</p>', fileId: 'kova-update-105', downloadUrl: 'https://127.0.0.1:9/kova-desktop_1.0.5_amd64.deb' };
  assert.equal((await api.control('update', offer)).status, 200);
  const answer = await checkVersion();
  assert.equal(answer.success, true);
  assert.deepEqual(answer.data, { version: '1.0.5', upgradeKind: 'Force', description: '<p>Faster</p>', bundleId: '', fileId: 'kova-update-105' });
  assert.deepEqual(await api.get('/__control/update'), { ...offer, bundleId: '' });

  assert.equal(await downloadAddress('kova-update-105'), offer.downloadUrl);
  assert.equal(await downloadAddress('another-file'), `${backend.url}/files/another-file`, 'other files keep the file store');
});

test('refuses an offer whose fields are not text or whose address is not http(s)', async () => {
  for (const body of [{ version: 105 }, { version: '1.0.6', fileId: 'x', downloadUrl: 'file:///etc/passwd' }]) {
    assert.equal((await api.control('update', body)).status, 400, JSON.stringify(body));
  }
});
