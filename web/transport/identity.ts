import { buildSettings, setting } from './buildSettings';

export interface AppIdentityRecord {
  appName: string;
  appId: string;
  version: string;
  build: string;
}

export const AppIdentity: AppIdentityRecord = Object.freeze({
  appName: 'Kova Desktop',
  appId: setting(buildSettings, 'VITE_KOVA_APP_ID') ?? '',
  version: '1.0.4',
  build: '26062615',
});

const VERSION_WITH_SUFFIX = /^\d+(?:\.\d+)*(?:-[A-Za-z0-9][A-Za-z0-9._]*)+$/;

export function getAppVersion(identity: Pick<AppIdentityRecord, 'version' | 'build'> = AppIdentity): string {
  const version = identity.version.trim();
  const build = identity.build.trim();
  if (!build || build === 'N/A' || VERSION_WITH_SUFFIX.test(version)) return version;
  return `${version}-${build}`;
}
