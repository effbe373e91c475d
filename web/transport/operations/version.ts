import { defineRegistry, query } from './define';

export const versionOperationSpecs = {
  checkVersion: query('CheckVersion', {}, 'status success data {version upgradeKind description bundleId fileId} msg code timeCost'),
};

export const versionOperations = defineRegistry(versionOperationSpecs);
