// Channels of the team's service number (LINE, LINE Login, Facebook, Instagram), the Meta sign-in session, and
// the web chat themes.
import { httpClient } from '../../../transport/httpClient';
import { fetchThemeItem } from '../../../transport/rest';
import { channelOperations, type OperationRecord } from '../../../transport/operations';
import { isObj, text, type Obj } from '@/utilities/values';
import { callOperation, type Envelope } from '../envelope';
import { confirmedMutation, mustSucceed, readChecked } from './shapes';

export interface ChannelState {
  channel: string;
  [field: string]: unknown;
}

export interface PersonalChannels {
  line: ChannelState | null;
  lineLogin: ChannelState | null;
  facebook: ChannelState | null;
  instagram: ChannelState | null;
}

const CHANNEL_TEXTS = [
  'code', 'status', 'channelId', 'channelSecret', 'botBasicId', 'providerId', 'memberId', 'serviceNumberId', 'tenantId', 'channelType', 'liffId',
  'businessCardLiffId', 'joinKovaLiffId', 'webhookUrl', 'pageId', 'pageName', 'name', 'pictureUrl',
];
const CHANNEL_COUNTS = ['messageTotalCount', 'messageRemainCount', 'messageUsedCount'];
const CHANNELS: Array<[keyof PersonalChannels, string]> = [['line', 'Line'], ['lineLogin', 'LineLogin'], ['facebook', 'Facebook'], ['instagram', 'Instagram']];

function channelState(value: unknown, fallbackName: string): ChannelState | null {
  if (!isObj(value)) return null;
  const state: ChannelState = { channel: text(value.channel) ?? fallbackName };
  for (const key of CHANNEL_TEXTS) if (typeof value[key] === 'string') state[key] = value[key];
  for (const key of CHANNEL_COUNTS) if (typeof value[key] === 'number') state[key] = value[key];
  return state;
}

export async function getPersonalTenantChannelList(tenantId: string): Promise<PersonalChannels> {
  const id = text(tenantId)?.trim();
  if (!id) return { line: null, lineLogin: null, facebook: null, instagram: null };
  const data = (await callOperation(channelOperations.personalTenantChannelList, { request: { tenantId: id } })).data;
  const d = isObj(data) ? data : {};
  return Object.fromEntries(CHANNELS.map(([key, name]) => [key, channelState(d[key], name)])) as unknown as PersonalChannels;
}

export const getPersonalChannelStates = getPersonalTenantChannelList;

// A refused bind or unbind throws the backend's reason.
const bind = (operation: OperationRecord) => (request: Obj) => confirmedMutation(operation, { request });
const unbind = (operation: OperationRecord) => (serviceNumberId: string) => confirmedMutation(operation, { request: { serviceNumberId } });

export const bindLineChannel = bind(channelOperations.bindLineChannel);
export const bindLineLoginChannel = bind(channelOperations.bindLineLoginChannel);
export const bindInstagramChannel = bind(channelOperations.bindInstagramChannel);
export const unbindLineChannel = unbind(channelOperations.unbindLineChannel);
export const unbindLineLoginChannel = unbind(channelOperations.unbindLineLoginChannel);
export const unbindFacebookChannel = unbind(channelOperations.unbindFacebookChannel);
export const unbindInstagramChannel = unbind(channelOperations.unbindInstagramChannel);

const FACEBOOK_FIELDS = ['code', 'accessToken', 'name', 'pictureUrl', 'serviceNumberId'] as const;

/** Binds a page with its part `facebookDto`, sending only what binding needs, never the rest of the caller's Facebook data. */
export const bindFacebookChannel = ({ serviceNumberId, facebookDto }: { serviceNumberId?: string; facebookDto?: Obj }) =>
  confirmedMutation(channelOperations.bindFacebookChannel, {
    request: { serviceNumberId, channelType: 'Facebook', facebookDto: Object.fromEntries(FACEBOOK_FIELDS.map((key) => [key, facebookDto?.[key]])) },
  });

export const createMetaOAuthSession = async (request: Obj): Promise<Obj> =>
  mustSucceed(await callOperation(channelOperations.createMetaOAuthSession, { request }), '建立 Meta 授權會話失敗', (d) => (isObj(d) ? d : null));
export const pollMetaOAuthSession = async (request: Obj): Promise<Obj> =>
  mustSucceed(await callOperation(channelOperations.pollMetaOAuthSession, { request }), '查詢 Meta 授權會話失敗', (d) => (isObj(d) ? d : null));

const THEME_LIST_BODY = { pageIndex: 0, pageSize: 50, key: '', direction: 'desc', refreshTime: 0 };

/** The web chat themes, checked as any team read (an expired session logs the user out); entries need id and name. */
export async function listServiceNumberWebchatThemes(): Promise<{ items: Obj[] }> {
  const envelope = await httpClient.post<unknown>('/base/theme/v1/list', THEME_LIST_BODY);
  const data = readChecked<unknown>(isObj(envelope) ? (envelope as Envelope) : {}, { items: [] });
  const items = isObj(data) && Array.isArray(data.items) ? data.items : [];
  return { items: items.filter((item): item is Obj => isObj(item) && !!text(item.id) && !!text(item.name)) };
}

export const getServiceNumberWebchatTheme = (themeId: string) => fetchThemeItem(themeId);
