// The team administration functions, as the backend tenant repository holds them.
import { listMyChatRooms, listRobotChatRooms, syncWeightedChatRooms } from '../chatRooms';
import { functionsOf } from '../functionsOf';
import * as billing from './billing';
import * as broadcasts from './broadcasts';
import * as channels from './channels';
import * as inboundReasons from './inboundReasons';
import * as people from './people';
import * as robots from './robots';
import * as serviceNumber from './serviceNumber';

export * from './billing';
export * from './broadcasts';
export * from './channels';
export * from './inboundReasons';
export * from './people';
export * from './robots';
export * from './serviceNumber';

export const tenantBackendApi = {
  ...functionsOf(people),
  ...functionsOf(channels),
  ...functionsOf(serviceNumber),
  ...functionsOf(robots),
  ...functionsOf(broadcasts),
  ...functionsOf(inboundReasons),
  ...functionsOf(billing),
  listMyChatRooms,
  listRobotChatRooms,
  syncWeightedChatRooms,
};
export type TenantBackendApi = typeof tenantBackendApi;
