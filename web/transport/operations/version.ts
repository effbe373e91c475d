import { defineRegistry, query } from './define';

export const versionOperations = defineRegistry({
  checkVersion: query('CheckVersion', {}, 'status success data {version upgradeKind description bundleId fileId} msg code timeCost'),
});
