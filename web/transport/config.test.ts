import { execFileSync } from 'node:child_process';
import { afterEach, describe, expect, test } from 'vitest';
import {
  APP_ENV_OVERRIDE_KEY,
  buildAppConfig,
  envDefaults,
  inputsFromBuild,
  readAppEnvOverride,
  resolveAppEnv,
  writeAppEnvOverride,
  type EnvDefaults,
} from './appConfig';
import { qrLoginKey } from './buildSettings';
import { createCommonHeadersProvider } from './commonHeaders';
import { browserDeviceType, browserOsType, createDeviceDataProvider, DEVICE_ID_STORAGE_KEY, deriveUniqueId, mapLanguage } from './deviceData';
import { getAppVersion } from './identity';

afterEach(() => localStorage.clear());

const defaults = (env: string): EnvDefaults => ({
  apiBaseUrl: `https://api.${env}.example`,
  bffBaseUrl: `https://bff.${env}.example/graphql`,
  lineChannelId: '1234567890',
  lineRedirectUri: `https://web.${env}.example/callback`,
  socketUrl: `https://api.${env}.example/kova`,
  socketPath: '/socketio/socket.io',
});

describe('environment', () => {
  test.each([
    ['local', undefined, 'local'], ['dev-local', undefined, 'local'], [' QA ', undefined, 'qa'], ['staging', undefined, 'qa'],
    ['uat', undefined, 'uat'], ['prod', undefined, 'prod'], ['Production', undefined, 'prod'], ['dev', undefined, 'dev'],
    ['development', undefined, 'dev'], ['whatever', undefined, 'dev'], ['', undefined, 'dev'], [undefined, 'uat', 'uat'],
    ['  ', 'production', 'prod'], [undefined, undefined, 'dev'],
  ])('appEnv %j, mode %j → %s', (appEnv, mode, env) => {
    expect(resolveAppEnv(appEnv, mode)).toBe(env);
  });

  test.each([
    ['staging', 'prod'], ['qa', 'qa'], ['local', 'local'], [null, 'prod'],
  ])('a stored override %j gives %s', (stored, env) => {
    if (stored !== null) localStorage.setItem(APP_ENV_OVERRIDE_KEY, stored);
    expect(resolveAppEnv(inputsFromBuild({}).appEnv, 'prod')).toBe(env);
  });

  test('writing an override keeps only the five names', () => {
    writeAppEnvOverride('uat');
    expect(readAppEnvOverride()).toBe('uat');
    writeAppEnvOverride('staging');
    expect(localStorage.getItem(APP_ENV_OVERRIDE_KEY)).toBeNull();
  });

  test('inputs trim, drop slashes and fall back to the environment defaults', () => {
    const config = buildAppConfig(
      { appEnv: 'qa', apiBaseUrl: ' https://api.x/// ', bffBaseUrl: 'https://b/graphql/', socketUrl: 'https://s/kova/', dataMode: 'sqlite', enablePhoneLogin: 'ON' },
      defaults,
    );
    expect(config).toEqual({
      appEnv: 'qa', dataMode: 'sqlite', enablePhoneLogin: true, apiBaseUrl: 'https://api.x', bffBaseUrl: 'https://b/graphql/',
      lineChannelId: '1234567890', lineRedirectUri: 'https://web.qa.example/callback', socketUrl: 'https://s/kova', socketPath: '/socketio/socket.io',
    });
    expect(buildAppConfig({ bffGraphqlUrl: 'https://g/graphql', bffBaseUrl: 'https://b/graphql', dataMode: 'other', enablePhoneLogin: 'maybe' }, defaults))
      .toMatchObject({ appEnv: 'dev', bffBaseUrl: 'https://g/graphql', dataMode: 'real', enablePhoneLogin: false, apiBaseUrl: 'https://api.dev.example' });
  });

  test('environment defaults come from the build settings, else the loopback backend', () => {
    expect(envDefaults('uat', { VITE_KOVA_UAT_API_BASE_URL: 'https://api.uat.example/', VITE_KOVA_UAT_BFF_URL: 'https://bff.uat.example/graphql' }))
      .toMatchObject({ apiBaseUrl: 'https://api.uat.example', bffBaseUrl: 'https://bff.uat.example/graphql', socketUrl: 'https://api.uat.example/kova' });
    expect(envDefaults('local', {})).toMatchObject({ apiBaseUrl: 'http://127.0.0.1:8787', socketUrl: 'http://127.0.0.1:8787/kova', lineRedirectUri: 'kova:/callback' });
  });

  test.each([
    ['0123456789abcdef', '0123456789abcdef'], ['short', undefined], ['0123456789abcdefg', undefined], ['0123456789abcdeé', undefined],
  ])('QR-login key %j', (value, key) => {
    expect(qrLoginKey({ VITE_KOVA_QR_LOGIN_KEY: value })).toBe(key);
  });
});

describe('identity and device', () => {
  test.each([
    ['1.0.4', '26062615', '1.0.4-26062615'], [' 1.0.4 ', ' 26062615 ', '1.0.4-26062615'], ['1.0.4-beta.1', '26062615', '1.0.4-beta.1'],
    ['1.0.4', 'N/A', '1.0.4'], ['1.0.4', '', '1.0.4'], ['1.0.4-rc_2', 'x', '1.0.4-rc_2'], ['1.0', '7', '1.0-7'],
  ])('version %j build %j → %s', (version, build, text) => {
    expect(getAppVersion({ version, build })).toBe(text);
  });

  test.each([
    ['zh_Hant_TW', 'zh-tw'], ['zh-TW', 'zh-tw'], ['zh', 'zh-cn'], ['zh-Hans-CN', 'zh-cn'], ['zh-HK', 'zh-cn'], ['en-GB', 'en-us'],
    ['EN', 'en-us'], ['fr-FR', 'zh-tw'], ['', 'zh-tw'],
  ])('language %j → %s', (language, mapped) => {
    expect(mapLanguage(language)).toBe(mapped);
  });

  test.each([
    ['Mozilla/5.0 (X11; Linux x86_64) Chrome/120 Safari/537', 'Chrome Browser', 'pc'],
    ['Mozilla/5.0 (Windows NT 10.0) Firefox/118', 'Firefox Browser', 'pc'],
    ['Mozilla/5.0 (Macintosh) Version/17 Safari/605', 'Safari Browser', 'pc'],
    ['Mozilla/5.0 (iPhone) Edge/1', 'Edge Browser', 'web'],
    ['Kova Desktop', 'Web Browser', 'web'],
  ])('user agent %s', (ua, type, os) => {
    expect([browserDeviceType(ua), browserOsType(ua)]).toEqual([type, os]);
  });

  test.each(['ABC-123', '  abc-123 ', 'Machine ✓ id'])('uniqueId of %j agrees with sha256sum', (id) => {
    const text = `kova-desktop-device:${id.trim().toLowerCase()}`;
    const digest = execFileSync('sha256sum', { input: Buffer.from(text, 'utf8') }).toString().slice(0, 32);
    expect(deriveUniqueId(id)).toBe(digest);
    expect(deriveUniqueId(id)).toMatch(/^[0-9a-f]{32}$/);
  });

  test('native facts win; each missing one falls back on its own; the record is built once', async () => {
    let calls = 0;
    const provider = createDeviceDataProvider({
      getNativeDeviceInfo: async () => {
        calls++;
        return { deviceName: 'desk-01', uniqueId: ' ABC ' };
      },
      getNavigator: () => ({ language: 'en-US', userAgent: 'Mozilla/5.0 (X11; Linux) Firefox/1' }),
      getAppVersion: () => '9.9.9',
      getBundleId: () => 'org.example.kova',
    });
    const data = await provider();
    expect(data).toEqual({
      deviceName: 'desk-01', deviceType: 'Firefox Browser', osType: 'pc', channel: 'KovaLite', language: 'en-us',
      uniqueId: deriveUniqueId('abc'), bundleId: 'org.example.kova', version: '9.9.9',
    });
    expect(await provider()).toBe(data);
    expect(calls).toBe(1);
  });

  test('a failing native call falls back to the stored random id, the same on every load', async () => {
    const failing = () => Promise.reject(new Error('no shell'));
    const nav = () => ({ language: 'zh-TW', userAgent: 'x' });
    const first = await createDeviceDataProvider({ getNativeDeviceInfo: failing, getNavigator: nav })();
    const second = await createDeviceDataProvider({ getNativeDeviceInfo: async () => ({ uniqueId: '  ' }), getNavigator: nav })();
    expect(first.uniqueId).toBe(localStorage.getItem(DEVICE_ID_STORAGE_KEY));
    expect(second.uniqueId).toBe(first.uniqueId);
    expect(first).toMatchObject({ deviceName: 'Web Browser', deviceType: 'Web Browser', osType: 'web' });
  });
});

describe('common headers', () => {
  const device = async () => ({ deviceName: 'd', deviceType: 'pc', osType: 'pc', channel: 'KovaLite', language: 'zh-tw', uniqueId: 'u', bundleId: 'b', version: 'v' });
  test.each([
    ['with a token and a tenant', { token: 'T', currentTenantId: 'ten' }, { Authorization: 'Bearer T', satoken: 'T', 'x-tenant-id': 'ten' }],
    ['with a token only', { token: 'T' }, { Authorization: 'Bearer T', satoken: 'T' }],
    ['without a token', {}, {}],
  ])('%s', async (_name, auth, authHeaders) => {
    const provider = createCommonHeadersProvider({ getAuthSnapshot: () => auth, getDeviceData: device, createTraceId: () => 'TRACE' });
    const headers = await provider.getCommonHeaders();
    expect(headers).toEqual({ deviceData: encodeURIComponent(JSON.stringify(await device())), kovaMode: 'develop', 'x-trace-id': 'TRACE', ...authHeaders });
    expect(Object.keys(headers).slice(0, 3)).toEqual(['deviceData', 'kovaMode', 'x-trace-id']);
  });

  test('trace ids are fresh upper-case base-36 texts', async () => {
    const provider = createCommonHeadersProvider({ getAuthSnapshot: () => ({}), getDeviceData: device });
    const [a, b] = [await provider.getCommonHeaders(), await provider.getCommonHeaders()];
    expect(a['x-trace-id']).toMatch(/^[0-9A-Z]{9,}$/);
    expect(a['x-trace-id']).not.toBe(b['x-trace-id']);
  });
});
