import { readAuthSnapshot, type AuthSnapshot } from './authSnapshot';
import { getDefaultDeviceData, type DeviceData } from './deviceData';

export type HeaderSet = Record<string, string>;

export interface CommonHeadersOptions {
  getAuthSnapshot?: () => Pick<AuthSnapshot, 'token' | 'currentTenantId'>;
  getDeviceData?: () => Promise<DeviceData>;
  createTraceId?: () => string;
}

export interface CommonHeadersProvider {
  getCommonHeaders(): Promise<HeaderSet>;
}

export function createTraceId(): string {
  let random = '';
  while (random.length < 8) random += Math.floor(Math.random() * 36).toString(36);
  return `${Date.now().toString(36)}${random}`.toUpperCase();
}

export function createCommonHeadersProvider(options: CommonHeadersOptions = {}): CommonHeadersProvider {
  const getAuth = options.getAuthSnapshot ?? readAuthSnapshot;
  const getDevice = options.getDeviceData ?? getDefaultDeviceData;
  const traceId = options.createTraceId ?? createTraceId;
  return {
    async getCommonHeaders() {
      const headers: HeaderSet = {
        deviceData: encodeURIComponent(JSON.stringify(await getDevice())),
        kovaMode: 'develop',
        'x-trace-id': traceId(),
      };
      const { token, currentTenantId } = getAuth();
      if (token) {
        headers.Authorization = `Bearer ${token}`;
        headers.satoken = token;
      }
      if (currentTenantId) headers['x-tenant-id'] = currentTenantId;
      return headers;
    },
  };
}

export const commonHeaders = createCommonHeadersProvider();
export const getCommonHeaders = (): Promise<HeaderSet> => commonHeaders.getCommonHeaders();
