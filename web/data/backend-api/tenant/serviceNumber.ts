// The service number's profile, avatar, working hours, web chat and robot settings.
import { tenantOperations } from '../../../transport/operations';
import { isObj, text, type Obj } from '@/utilities/values';
import { callOperation } from '../envelope';
import { confirmedMutation, mustSucceed, plainRead, withOptionalFile } from './shapes';

const bySn = (serviceNumberId: string) => ({ request: { serviceNumberId } });

export const getServiceNumberConfig = (serviceNumberId: string) => plainRead<Obj>(tenantOperations.serviceNumberConfigItem, bySn(serviceNumberId));
export const getServiceNumberWebchat = (serviceNumberId: string) => plainRead<Obj>(tenantOperations.serviceNumberWebchatItem, bySn(serviceNumberId));
export const getServiceNumberRobot = (serviceNumberId: string) => plainRead<Obj>(tenantOperations.serviceNumberRobotItem, bySn(serviceNumberId));

/** Throw the backend's reason when the settings were refused, so the page can show it. */
export const saveServiceNumberConfig = (request: Obj) => confirmedMutation(tenantOperations.saveServiceNumberConfig, { request });
export const saveServiceNumberRobot = (request: Obj) => confirmedMutation(tenantOperations.saveServiceNumberRobot, { request });

/**
 * Saves the web chat settings; a new header image travels in the form part "request.headerImage". A refusal
 * (or a false answer) throws the backend's reason, or an empty one for the page to put its own text in.
 */
export async function saveServiceNumberWebchat(request: Obj, headerImage?: Blob | null): Promise<true> {
  const envelope = await withOptionalFile(tenantOperations.saveServiceNumberWebchat, request, 'headerImage', headerImage);
  return mustSucceed(envelope, '', (data) => (data === false ? null : true));
}

const PROFILE_FIELDS = ['id', 'name', 'avatarId', 'description', 'memberRoomId', 'code', 'tenantId', 'type', 'openType', 'status', 'createTime', 'updateTime'];

export async function updateServiceNumberProfile(request: Obj): Promise<Obj> {
  const envelope = await callOperation(tenantOperations.updateServiceNumber, { request });
  return mustSucceed(envelope, '更新服務號資料失敗', (data) =>
    isObj(data) && text(data.id) ? Object.fromEntries(PROFILE_FIELDS.map((k) => [k, data[k] ?? null])) : null);
}

/** Sends the new avatar in the form part "request.file" with the caller's request. */
export async function setServiceNumberAvatar(request: Obj, file: Blob): Promise<unknown> {
  const envelope = await withOptionalFile(tenantOperations.setServiceNumberAvatar, request, 'file', file);
  return mustSucceed(envelope, '更新服務號頭圖失敗', (data) => (data === false ? null : data ?? true));
}
