import { buildSettings, loopbackBackendOrigin, setting, type BuildSettings } from './buildSettings';

export const APP_ENVS = ['dev', 'local', 'qa', 'uat', 'prod'] as const;
export type AppEnv = (typeof APP_ENVS)[number];
export type DataMode = 'real' | 'sqlite' | 'mock';

export interface AppConfig {
  appEnv: AppEnv;
  dataMode: DataMode;
  enablePhoneLogin: boolean;
  apiBaseUrl: string;
  bffBaseUrl: string;
  lineChannelId: string;
  lineRedirectUri: string;
  socketUrl: string;
  socketPath: string;
}

/** What the build (or a test) hands in; every text is optional, trimmed, and empty counts as absent. */
export interface AppConfigInputs {
  appEnv?: string;
  mode?: string;
  dataMode?: string;
  enablePhoneLogin?: string | boolean;
  apiBaseUrl?: string;
  bffGraphqlUrl?: string;
  bffBaseUrl?: string;
  lineChannelId?: string;
  lineRedirectUri?: string;
  socketUrl?: string;
  socketPath?: string;
}

export type EnvDefaults = Pick<
  AppConfig,
  'apiBaseUrl' | 'bffBaseUrl' | 'lineChannelId' | 'lineRedirectUri' | 'socketUrl' | 'socketPath'
>;

export const APP_ENV_OVERRIDE_KEY = 'kova:runtime-app-env';
const SOCKET_PATH = '/socketio/socket.io';

const ENV_ALIASES: Record<string, AppEnv> = {
  local: 'local',
  'dev-local': 'local',
  qa: 'qa',
  staging: 'qa',
  uat: 'uat',
  prod: 'prod',
  production: 'prod',
};

function present(value: string | undefined): string | undefined {
  const trimmed = value?.trim();
  return trimmed ? trimmed : undefined;
}

function stripTrailingSlashes(url: string): string {
  return url.replace(/\/+$/, '');
}

export function resolveAppEnv(appEnv?: string, mode?: string): AppEnv {
  const raw = (present(appEnv) ?? present(mode) ?? '').toLowerCase();
  return ENV_ALIASES[raw] ?? 'dev';
}

export function parseEnablePhoneLogin(value: string | boolean | undefined): boolean {
  if (typeof value === 'boolean') return value;
  return ['true', '1', 'yes', 'on'].includes((value ?? '').trim().toLowerCase());
}

function resolveDataMode(value: string | undefined): DataMode {
  const v = present(value);
  return v === 'real' || v === 'sqlite' || v === 'mock' ? v : 'real';
}

/** The endpoints of one environment from its build settings; absent ones point at the loopback backend. */
export function envDefaults(env: AppEnv, settings: BuildSettings = buildSettings): EnvDefaults {
  const prefix = `VITE_KOVA_${env.toUpperCase()}_`;
  const loopback = loopbackBackendOrigin(settings);
  const apiBaseUrl = stripTrailingSlashes(setting(settings, `${prefix}API_BASE_URL`) ?? loopback);
  const callback = env === 'local' ? 'kova:/callback' : `${apiBaseUrl}/callback`;
  return {
    apiBaseUrl,
    bffBaseUrl: setting(settings, `${prefix}BFF_URL`) ?? `${loopback}/graphql`,
    lineChannelId: setting(settings, `${prefix}LINE_CHANNEL_ID`) ?? '',
    lineRedirectUri: setting(settings, `${prefix}LINE_REDIRECT_URI`) ?? callback,
    socketUrl: `${originOf(apiBaseUrl)}/kova`,
    socketPath: SOCKET_PATH,
  };
}

function originOf(url: string): string {
  try {
    return new URL(url).origin;
  } catch {
    return stripTrailingSlashes(url);
  }
}

export function buildAppConfig(
  inputs: AppConfigInputs,
  defaultsFor: (env: AppEnv) => EnvDefaults = (env) => envDefaults(env),
): AppConfig {
  const appEnv = resolveAppEnv(inputs.appEnv, inputs.mode);
  const defaults = defaultsFor(appEnv);
  return {
    appEnv,
    dataMode: resolveDataMode(inputs.dataMode),
    enablePhoneLogin: parseEnablePhoneLogin(inputs.enablePhoneLogin),
    apiBaseUrl: stripTrailingSlashes(present(inputs.apiBaseUrl) ?? defaults.apiBaseUrl),
    bffBaseUrl: present(inputs.bffGraphqlUrl) ?? present(inputs.bffBaseUrl) ?? defaults.bffBaseUrl,
    lineChannelId: present(inputs.lineChannelId) ?? defaults.lineChannelId,
    lineRedirectUri: present(inputs.lineRedirectUri) ?? defaults.lineRedirectUri,
    socketUrl: stripTrailingSlashes(present(inputs.socketUrl) ?? defaults.socketUrl),
    socketPath: present(inputs.socketPath) ?? defaults.socketPath,
  };
}

function isAppEnv(value: unknown): value is AppEnv {
  return typeof value === 'string' && (APP_ENVS as readonly string[]).includes(value);
}

/** The environment chosen on the login screen, when it is one of the five names. */
export function readAppEnvOverride(): AppEnv | undefined {
  try {
    const stored = globalThis.localStorage?.getItem(APP_ENV_OVERRIDE_KEY);
    return isAppEnv(stored) ? stored : undefined;
  } catch {
    return undefined;
  }
}

export function writeAppEnvOverride(value: unknown): void {
  try {
    if (isAppEnv(value)) globalThis.localStorage?.setItem(APP_ENV_OVERRIDE_KEY, value);
    else globalThis.localStorage?.removeItem(APP_ENV_OVERRIDE_KEY);
  } catch {
    // storage unavailable: the override simply does not persist
  }
}

/** Build inputs of this program: the stored override, else the build's environment (default prod). */
export function inputsFromBuild(settings: BuildSettings = buildSettings): AppConfigInputs {
  return {
    appEnv: readAppEnvOverride() ?? setting(settings, 'VITE_KOVA_APP_ENV') ?? 'prod',
    mode: 'prod',
    dataMode: setting(settings, 'VITE_KOVA_DATA_MODE') ?? 'real',
    enablePhoneLogin: setting(settings, 'VITE_KOVA_ENABLE_PHONE_LOGIN') ?? false,
    apiBaseUrl: setting(settings, 'VITE_KOVA_API_BASE_URL'),
    bffGraphqlUrl: setting(settings, 'VITE_KOVA_BFF_GRAPHQL_URL'),
    bffBaseUrl: setting(settings, 'VITE_KOVA_BFF_BASE_URL'),
    lineChannelId: setting(settings, 'VITE_KOVA_LINE_CHANNEL_ID'),
    lineRedirectUri: setting(settings, 'VITE_KOVA_LINE_REDIRECT_URI'),
    socketUrl: setting(settings, 'VITE_KOVA_SOCKET_URL'),
    socketPath: setting(settings, 'VITE_KOVA_SOCKET_PATH'),
  };
}

/** The names of the build settings that supply the GraphQL endpoint, quoted when it is missing. */
export const BFF_URL_SETTING_NAMES = 'VITE_KOVA_BFF_GRAPHQL_URL / VITE_KOVA_BFF_BASE_URL / VITE_KOVA_<ENV>_BFF_URL';

/** Built once at load; a change of environment takes effect through a page reload. */
export const appConfig: AppConfig = buildAppConfig(inputsFromBuild());

/** The origins that may receive the login headers: the configured backend endpoints. */
export function backendOrigins(config: AppConfig = appConfig): Set<string> {
  const origins = new Set<string>();
  for (const url of [config.apiBaseUrl, config.bffBaseUrl, config.socketUrl]) {
    try {
      origins.add(new URL(url).origin);
    } catch {
      // an unparsable endpoint contributes no origin
    }
  }
  return origins;
}
