// CRM relations, LINE-group contacts, the contact detail and the tenant's people, from backend items.
import type {
  ContactDetail,
  ContactInfo,
  ContactScope,
  CrmLabel,
  FavoriteRelation,
  LabelBinding,
  LineGroupContact,
  RecentContact,
  RecentInteraction,
  ServiceNumberMember,
  TenantEmployee,
  VipContact,
} from './types';
import { bool, isObj, millis, num, text, type Obj } from '@/utilities/values';

const obj = (value: unknown): Obj => (isObj(value) ? value : {});
const contactOf = (item: Obj): ContactInfo | undefined => (isObj(item.contactInfo) ? item.contactInfo : undefined);

/** Copies the listed text fields (target ← source) that hold text. */
function texts<T>(target: T, source: Obj, pairs: Array<[keyof T, string]>): T {
  const out = target as unknown as Record<string, unknown>;
  for (const [field, key] of pairs) {
    const value = text(source[key]);
    if (value !== undefined) out[field as string] = value;
  }
  return target;
}

/** Copies the listed time fields as epoch milliseconds. */
function times<T>(target: T, source: Obj, pairs: Array<[keyof T, string]>): T {
  const out = target as unknown as Record<string, unknown>;
  for (const [field, key] of pairs) {
    const value = millis(source[key]);
    if (value !== undefined) out[field as string] = value;
  }
  return target;
}

const same = <T>(...keys: Array<keyof T & string>): Array<[keyof T, string]> => keys.map((k) => [k, k]);

export function mapCrmLabel(item: unknown): CrmLabel {
  const i = obj(item);
  const label = texts({ id: text(i.id) ?? '', name: text(i.name) ?? '' } as CrmLabel, i, [
    ...same<CrmLabel>('tenantId', 'serviceNumberId', 'description', 'color', 'status', 'sourceType'),
    ['labelType', 'type'],
  ]);
  return times(label, i, same<CrmLabel>('createTime', 'updateTime'));
}

export function mapLabelBinding(item: unknown): LabelBinding {
  const i = obj(item);
  const binding = texts({ id: text(i.id) ?? '' } as LabelBinding, i, same<LabelBinding>('objectId', 'entityId', 'serviceNumberId', 'labelId', 'status'));
  const contact = contactOf(i);
  if (contact) binding.contactInfo = contact;
  return times(binding, i, same<LabelBinding>('createTime', 'updateTime'));
}

export function mapFavoriteRelation(item: unknown): FavoriteRelation {
  const i = obj(item);
  const favorite = texts({ favoriteId: text(i.id) ?? '' } as FavoriteRelation, i, [
    ['userId', 'accountId'], ['clientId', 'objectId'], ['serviceNumberId', 'serviceNumberId'], ['status', 'status'],
  ]);
  const contact = contactOf(i);
  if (contact) favorite.contactInfo = contact;
  return times(favorite, i, [['createdAt', 'createTime'], ['updatedAt', 'updateTime']]);
}

export function mapVipContact(item: unknown): VipContact {
  const i = obj(item);
  const vip = texts({ vipId: text(i.id) ?? '' } as VipContact, i, [
    ['clientId', 'objectId'], ['serviceNumberId', 'serviceNumberId'], ['labelId', 'labelId'], ['status', 'status'],
  ]);
  const contact = contactOf(i);
  if (contact) vip.contactInfo = contact;
  return times(vip, i, [['createdAt', 'createTime'], ['updatedAt', 'updateTime']]);
}

/** A contact of the 24-hour list (the item is the contact itself). */
export function mapRecentContact(item: unknown, serviceNumberId?: string): RecentContact {
  const i = obj(item);
  const recent: RecentContact = { clientId: text(i.id) ?? '', contactInfo: i };
  if (serviceNumberId) recent.serviceNumberId = serviceNumberId;
  return times(recent, i, [['joinedAt', 'createTime'], ['updatedAt', 'updateTime']]);
}

export function mapRecentInteraction(item: unknown, serviceNumberId?: string): RecentInteraction {
  const i = obj(item);
  const recent: RecentInteraction = { clientId: text(i.id) ?? '', contactInfo: i };
  if (serviceNumberId) recent.serviceNumberId = serviceNumberId;
  const last = millis(i.lastInteractionTime) ?? millis(i.updateTime) ?? millis(i.createTime);
  if (last !== undefined) recent.lastInteractionAt = last;
  return times(recent, i, [['updatedAt', 'updateTime']]);
}

export function mapLineGroupContact(item: unknown): LineGroupContact {
  const i = obj(item);
  const c = obj(i.contactInfo);
  const contact = texts({ relationId: text(i.id) ?? '' } as LineGroupContact, i, [
    ...same<LineGroupContact>('tenantId', 'serviceNumberId', 'lineGroupId', 'contactId', 'scopeId', 'status'),
    ['lineGroupRoomId', 'roomId'],
  ]);
  texts(contact, c, [
    ...same<LineGroupContact>('contactType', 'name', 'alias', 'rawName', 'sourceContactId', 'avatarId', 'accountId', 'channel'),
    ['serviceRoomId', 'roomId'],
  ]);
  if (!contact.contactId && text(c.id)) contact.contactId = c.id as string;
  times(contact, c, [['contactCreateTime', 'createTime'], ['contactUpdateTime', 'updateTime']]);
  return times(contact, i, [['relationCreateTime', 'createTime'], ['relationUpdateTime', 'updateTime']]);
}

const DETAIL_TEXTS = same<ContactDetail>(
  'accountId', 'alias', 'avatarId', 'contactType', 'bloodType', 'businessCardId', 'channel', 'company', 'companyAddress', 'companyDepartment',
  'companyDuty', 'companyEmail', 'companyPhone', 'description', 'email', 'gender', 'interests', 'languages', 'maritalStatus', 'openId',
  'parentAddressBookId', 'phone', 'roomId', 'sourceContactId', 'serviceNumberId', 'tenantId',
);

const dateOf = (value: unknown) => {
  const ms = millis(value);
  return ms === undefined ? undefined : new Date(ms);
};

export function mapContactDetail(item: unknown): ContactDetail {
  const i = obj(item);
  const favorite = isObj(i.favoriteItem) ? text(i.favoriteItem.id) : undefined;
  const detail = texts(
    {
      id: text(i.id) ?? '',
      name: text(i.name) ?? '未命名客戶',
      isFavorite: !!favorite,
      labels: (Array.isArray(i.labels) ? i.labels : []).map((l) => (isObj(l) ? text(l.name) : undefined)).filter((n): n is string => !!n),
      scopes: (Array.isArray(i.scopes) ? i.scopes : []).filter(isObj).map((s) =>
        texts({} as ContactScope, s, same<ContactScope>('id', 'scopeId', 'name', 'channel', 'code', 'avatarId', 'roomId', 'serviceNumberId')),
      ),
    } as ContactDetail,
    i,
    DETAIL_TEXTS,
  );
  if (favorite) detail.favoriteItem = { id: favorite };
  const age = num(i.age);
  if (age !== undefined) detail.age = age;
  for (const flag of ['isKovaCompany', 'isBindKova', 'isCollectInfo', 'isJoinKova'] as const) {
    if (i[flag] !== undefined && i[flag] !== null) detail[flag] = bool(i[flag]);
  }
  const serviceRoom = isObj(i.serviceRoomItem) ? text(i.serviceRoomItem.id) : undefined;
  if (serviceRoom) detail.serviceRoomId = serviceRoom;
  for (const key of ['birthday', 'createTime', 'updateTime'] as const) {
    const date = dateOf(i[key]);
    if (date) detail[key] = date;
  }
  return detail;
}

export function mapTenantEmployee(item: unknown): TenantEmployee {
  const i = obj(item);
  return texts({ id: text(i.id) ?? '' } as TenantEmployee, i, same<TenantEmployee>('tenantId', 'accountId', 'name', 'channel', 'personRoomId', 'joinType', 'status', 'avatarId'));
}

export function mapServiceNumberMember(item: unknown): ServiceNumberMember {
  const i = obj(item);
  const member = texts({ memberId: text(i.memberId) ?? text(i.id) ?? '' } as ServiceNumberMember, i, same<ServiceNumberMember>('accountId', 'tenantId', 'serviceNumberId', 'status', 'type', 'privilege'));
  return texts(member, obj(i.employeeInfo), same<ServiceNumberMember>('name', 'avatarId'));
}
