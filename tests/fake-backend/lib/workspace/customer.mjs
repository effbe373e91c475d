// A customer writing to a service number through LINE, Facebook, Instagram or the web chat: the message is stored
// in the customer's room (a first message makes the customer and the room), and the team is told.
import { storeFile } from '../attachments.mjs';
import { DEMO } from '../demo.mjs';
import { appendMessage } from './chat-messages.mjs';
import { newId, nextMark } from './store.mjs';

const CHANNELS = { line: 'Line', facebook: 'Facebook', instagram: 'Instagram', webchat: 'Webchat' };

// A file or video the customer sends: its bytes (`data`, base64) are stored and named by a new file id;
// without them the message carries the given file id and address as they are.
const storedId = (state, media, mimeType) =>
  media.data === undefined ? media.fileId ?? '' : storeFile(state, { filename: media.name ?? 'file', mimeType: media.mimeType ?? mimeType, data: Buffer.from(media.data, 'base64') });

function attachmentOf(state, type, media) {
  const fileId = storedId(state, media, 'application/octet-stream');
  const content = { type: type.toLowerCase(), fileId, url: media.url ?? '', name: media.name ?? 'file', size: media.size ?? 0 };
  if (media.mimeType) content.mimeType = media.mimeType;
  return { type, content };
}

function contentOf(state, { text, image, file, video }) {
  if (file) return attachmentOf(state, 'File', file);
  if (video) return attachmentOf(state, 'Video', video);
  if (image) {
    return { type: 'Image', content: { type: 'image', fileId: storedId(state, image, 'image/png'), url: image.url ?? '', name: image.name ?? 'image.png', size: image.size ?? 0, width: image.width ?? 0, height: image.height ?? 0 } };
  }
  return { type: 'Text', content: { text: String(text ?? '') } };
}

function newCustomer(ws, tenant, { serviceNumberId, channel, customerName }) {
  const mark = nextMark(ws);
  const id = newId(ws, 'contact');
  const roomId = newId(ws, 'room-svc');
  const contact = {
    id, name: customerName ?? `${channel} 客戶`, alias: '', avatarId: '', channel, contactType: 'Customer', description: '', status: 'Enable', tenantId: tenant.id,
    serviceNumberId, roomId, accountId: `cust-acc-${id}`, openId: `open-${id}`, createTime: mark, lastInteractionTime: mark, updateTime: mark,
  };
  tenant.contacts[id] = contact;
  tenant.rooms[roomId] = {
    id: roomId, tenantId: tenant.id, name: contact.name, type: 'Services', status: 'new_case', sessionStatus: 'DistributeActive', sessionId: newId(ws, `${roomId}-session`),
    sessionStartTime: mark, agentId: '', ownerId: id, serviceNumberId, contactId: id, channel, unreadCount: 0, isTop: false, isMute: false, memberCount: 1,
    isTransfer: false, transferReason: '', mergeTargetRoomId: '', businessId: '', avatarId: '', homePagePicId: '', lastSequence: 0, lastMessage: null, updateTime: mark,
  };
  tenant.messages[roomId] = [];
  tenant.members[roomId] = [{ id: `${roomId}:${id}`, memberId: id, accountId: contact.accountId, type: 'Contact', status: 'Enable', privilege: 'Common', roomId, tenantId: tenant.id, serviceNumberId, lastReadSequence: 0, lastReceivedSequence: 0, firstSequence: 1, userInfo: { id, openId: contact.openId, name: contact.name, avatarId: '' }, updateTime: mark }];
  return contact;
}

/**
 * { tenantId, serviceNumberId, contactId | roomId (an existing customer) or channel + customerName (a new one),
 *   text | image | file | video } (file and video: {name, mimeType?, size?, fileId?, url?, data? (base64 bytes to store)}).
 * Answers { message, room, contact, envelope } or { error }.
 */
export function customerWrites(state, body) {
  const ws = state.workspace;
  const tenant = ws.tenants[body.tenantId ?? DEMO.tenantId];
  if (!tenant) return { error: `no team ${body.tenantId}` };
  if (body.text === undefined && !body.image && !body.file && !body.video) return { error: 'text, image, file or video required' };
  let contact = body.contactId ? tenant.contacts[body.contactId] : body.roomId ? Object.values(tenant.contacts).find((c) => c.roomId === body.roomId) : null;
  if ((body.contactId || body.roomId) && !contact) return { error: `no customer ${body.contactId ?? body.roomId}` };
  if (!contact) {
    const channel = CHANNELS[String(body.channel ?? 'line').toLowerCase()];
    if (!channel) return { error: `channel must be one of ${Object.values(CHANNELS).join(', ')}` };
    const serviceNumberId = body.serviceNumberId ?? tenant.bossServiceNumberId;
    if (!tenant.serviceNumbers[serviceNumberId]) return { error: `no service number ${serviceNumberId}` };
    contact = newCustomer(ws, tenant, { serviceNumberId, channel, customerName: body.customerName });
  }
  const room = tenant.rooms[contact.roomId];
  const { message, envelope } = appendMessage(state, tenant, room, {
    ...contentOf(state, body), sourceType: 'Customer', senderId: contact.id, senderName: contact.name, accountId: contact.accountId, channel: contact.channel, fromCustomer: true,
  });
  contact.lastInteractionTime = message.sendTime;
  return { message, room, contact, envelope };
}
