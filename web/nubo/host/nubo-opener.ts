// Where a mini-app was opened from, in the shape mini-apps read: the room it belongs to (its name, customer,
// service number and business) or the application list.
import type { ChatRoom } from '@/data/records';

export interface NuboOpener {
  openerScene: 'Room' | 'AppList';
  openerType: string;
  openerSource: string;
  id?: string;
  roomId?: string;
  roomType?: string;
  roomInfo?: { roomName: string; roomAvatar?: string; serviceId?: string; channel?: string };
  userInfo?: { openId: string; nickName: string; alias: string; userType: string; avatar?: string; tags: string[] };
  businessObj?: NuboBusiness;
  objectInfo?: NuboBusiness;
}

interface NuboBusiness {
  businessCode?: string;
  businessId?: string;
  ownerId?: string;
  customerId?: string;
  executorId?: string;
}

const OPENER_TYPES: ReadonlyArray<[string, readonly string[]]> = [
  ['mainFrame', ['AppList']],
  ['self', ['ACCOUNT_PERSON', 'PERSON', 'FRIEND', 'accountPerson', 'person']],
  ['system', ['KOVA_SYSTEM', 'BRELO_SYSTEM', 'SYSTEM', 'system']],
  ['business', ['BUSINESS', 'business']],
  ['group', ['DISCUSS', 'GROUP', 'LINE_GROUP', 'group', 'lineGroup']],
  ['serviceRoom', ['SERVICES', 'services']],
  ['serviceMember', ['SERVICE_MEMBER', 'serviceMember']],
];

/** The opener type mini-apps know for a room type; "unkonw" (the text mini-apps expect) for any other. */
export function resolveOpenerType(roomType: string | undefined): string {
  return OPENER_TYPES.find(([, types]) => roomType !== undefined && types.includes(roomType))?.[0] ?? 'unkonw';
}

const appListOpener = (): NuboOpener => ({ openerScene: 'AppList', openerType: 'mainFrame', openerSource: 'mainFrame' });

export function buildNuboOpener(room: ChatRoom | undefined, userId: string | undefined): NuboOpener {
  if (!room) return appListOpener();
  const business = room.businessId || room.serviceNumberId;
  const businessObj: NuboBusiness = { businessCode: business, businessId: business, ownerId: userId, customerId: room.customerId, executorId: userId };
  return {
    openerScene: 'Room',
    openerType: resolveOpenerType(room.roomType),
    openerSource: 'roomToolbar',
    id: room.id,
    roomId: room.id,
    roomType: room.roomType,
    roomInfo: { roomName: room.name.trim(), roomAvatar: room.avatar, serviceId: room.serviceNumberId, channel: room.channel },
    userInfo: {
      openId: room.customerId || room.id,
      nickName: room.name,
      alias: room.name,
      userType: room.roomType === 'SERVICE_MEMBER' ? 'employee' : 'contact',
      avatar: room.avatar,
      tags: [],
    },
    businessObj,
    objectInfo: businessObj,
  };
}
