// The team administration functions, as the backend tenant repository holds them.
import { listMyChatRooms, listRobotChatRooms, syncWeightedChatRooms } from '../chatRooms';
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
  ...people,
  ...channels,
  ...serviceNumber,
  ...robots,
  ...broadcasts,
  ...inboundReasons,
  ...billing,
  listMyChatRooms,
  listRobotChatRooms,
  syncWeightedChatRooms,
};
export type TenantBackendApi = typeof tenantBackendApi;
