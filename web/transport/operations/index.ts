import { authOperations } from './auth';
import { businessOperations } from './business';
import { callSiteOperations } from './callSite';
import { channelOperations } from './channel';
import { chatRoomOperations } from './chatRoom';
import { crmOperations } from './crm';
import { messageOperations } from './message';
import { nuboOperations } from './nubo';
import { tenantOperations } from './tenant';
import { todoOperations } from './todo';
import { versionOperations } from './version';
import type { OperationRecord } from './define';

export {
  authOperations,
  businessOperations,
  callSiteOperations,
  channelOperations,
  chatRoomOperations,
  crmOperations,
  messageOperations,
  nuboOperations,
  tenantOperations,
  todoOperations,
  versionOperations,
};
export { defineOperation, defineOperationFromText, type OperationRecord } from './define';

export const registries = {
  authOperations,
  channelOperations,
  chatRoomOperations,
  messageOperations,
  crmOperations,
  todoOperations,
  businessOperations,
  tenantOperations,
  nuboOperations,
  versionOperations,
  callSiteOperations,
} as const;

/** Every operation record of every registry, in registry order. */
export function allOperations(): OperationRecord[] {
  return Object.values(registries).flatMap((registry) => Object.values(registry) as OperationRecord[]);
}
