import { authOperations, authOperationSpecs } from './auth';
import { businessOperations, businessOperationSpecs } from './business';
import { callSiteOperations, callSiteOperationSpecs } from './callSite';
import { channelOperations, channelOperationSpecs } from './channel';
import { chatRoomOperations, chatRoomOperationSpecs } from './chatRoom';
import { crmOperations, crmOperationSpecs } from './crm';
import { messageOperations, messageOperationSpecs } from './message';
import { nuboOperations, nuboOperationSpecs } from './nubo';
import { tenantOperations, tenantOperationSpecs } from './tenant';
import { todoOperations, todoOperationSpecs } from './todo';
import { versionOperations, versionOperationSpecs } from './version';
import type { OperationRecord, OperationSpec } from './define';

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

/** The tables the registries are built from, with the options each is built with. */
export const registrySpecs: ReadonlyArray<readonly [Record<string, OperationSpec>, { sharedDocument?: boolean }]> = [
  [authOperationSpecs, {}],
  [channelOperationSpecs, {}],
  [chatRoomOperationSpecs, { sharedDocument: true }],
  [messageOperationSpecs, {}],
  [crmOperationSpecs, {}],
  [todoOperationSpecs, {}],
  [businessOperationSpecs, {}],
  [tenantOperationSpecs, {}],
  [nuboOperationSpecs, {}],
  [versionOperationSpecs, {}],
  [callSiteOperationSpecs, {}],
];

/** Every operation record of every registry, in registry order. */
export function allOperations(): OperationRecord[] {
  return Object.values(registries).flatMap((registry) => Object.values(registry) as OperationRecord[]);
}
