import { describe, expect, it } from 'vitest';
import { policyOrigins } from './policyOrigins';

describe('policyOrigins', () => {
  const cases: Array<[string, Record<string, string>, string[]]> = [
    ['no deployment settings: the development backend on its default port', {},
      ['http://127.0.0.1:8787', 'ws://127.0.0.1:8787']],
    ['the development backend moved to another port', { VITE_KOVA_DEV_BACKEND_ORIGIN: 'http://127.0.0.1:8711' },
      ['http://127.0.0.1:8711', 'ws://127.0.0.1:8711']],
    ['every environment counts, not only the chosen one, and GraphQL may live elsewhere',
      { VITE_KOVA_APP_ENV: 'prod', VITE_KOVA_PROD_API_BASE_URL: 'https://api.kova.example/v1/', VITE_KOVA_PROD_BFF_URL: 'https://bff.kova.example/graphql',
        VITE_KOVA_QA_API_BASE_URL: 'https://qa.kova.example', VITE_KOVA_QA_BFF_URL: 'https://qa.kova.example/graphql',
        VITE_KOVA_DEV_BACKEND_ORIGIN: 'http://127.0.0.1:9000' },
      ['http://127.0.0.1:9000', 'https://api.kova.example', 'https://bff.kova.example', 'https://qa.kova.example',
        'ws://127.0.0.1:9000', 'wss://api.kova.example', 'wss://bff.kova.example', 'wss://qa.kova.example']],
    ['an override of the socket adds its origin; an unparsable or non-web endpoint adds none',
      { VITE_KOVA_SOCKET_URL: 'https://push.kova.example:8443/kova', VITE_KOVA_DEV_BFF_URL: 'not a url', VITE_KOVA_QA_BFF_URL: 'kova:/graphql' },
      ['http://127.0.0.1:8787', 'https://push.kova.example:8443', 'ws://127.0.0.1:8787', 'wss://push.kova.example:8443']],
  ];
  it.each(cases)('%s', (_name, settings, want) => {
    expect(policyOrigins(settings)).toEqual(want);
  });
});
