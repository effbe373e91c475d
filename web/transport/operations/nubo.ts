import { defineRegistry, query } from './define';

export const nuboOperationSpecs = {
  nuboListOne: query('NuboListOne', { supportDevice: 'NuboSupportDevice' }, 'status success data {id createTime updateTime extraId tenantId description name extraKey endPointUrl supportDevice displayName serviceNumberIds displayType roomType displayLocation popupSize preventDefaultClose pictureId pictureUrl} msg code timeCost'),
};

export const nuboOperations = defineRegistry(nuboOperationSpecs);
