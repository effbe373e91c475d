import { defineRegistry, query } from './define';

export const nuboOperations = defineRegistry({
  nuboListOne: query('NuboListOne', { supportDevice: 'NuboSupportDevice' }, 'status success data {id createTime updateTime extraId tenantId description name extraKey endPointUrl supportDevice displayName serviceNumberIds displayType roomType displayLocation popupSize pictureId pictureUrl} msg code timeCost'),
});
