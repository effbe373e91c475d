// The backend functions by domain. Repositories take these tables and may replace any entry.
import * as chatRooms from './chatRooms';
import * as crm from './crm';
import * as messages from './messages';
import * as serviceActions from './serviceActions';
import * as tasks from './tasks';
import * as todos from './todos';
import { functionsOf } from './functionsOf';

export * from './chatRooms';
export * from './crm';
export * from './messages';
export * from './serviceActions';
export * from './tasks';
export * from './todos';
export { MAX_PAGE_REQUESTS } from './envelope';
export { functionsOf } from './functionsOf';
export { tenantBackendApi, type TenantBackendApi } from './tenant';

export const chatBackendApi = { ...functionsOf(chatRooms), ...functionsOf(messages), ...functionsOf(serviceActions) };
export type ChatBackendApi = typeof chatBackendApi;

export const crmBackendApi = functionsOf(crm);
export type CrmBackendApi = typeof crmBackendApi;

export const taskBackendApi = functionsOf(tasks);
export type TaskBackendApi = typeof taskBackendApi;

export const todoBackendApi = functionsOf(todos);
export type TodoBackendApi = typeof todoBackendApi;
