import type { TemplateAction, TemplateCard } from '../content/types';

export const ROOM_TYPES = [
  'SERVICES', 'SERVICE_MEMBER', 'PERSON', 'ACCOUNT_PERSON', 'SYSTEM', 'KOVA_SYSTEM', 'BRELO_SYSTEM', 'BUSINESS', 'GROUP', 'LINE_GROUP',
  'FRIEND', 'DISCUSS',
] as const;
export type RoomType = (typeof ROOM_TYPES)[number];

export const ROOM_STATUSES = [
  'new_case', 'new_case_marked', 'robot_serving', 'my_chat_room', 'my_serving_marked', 'my_serving', 'serving', 'completed', 'Delete',
] as const;
export type RoomStatus = (typeof ROOM_STATUSES)[number];

export const SESSION_STATUSES = [
  'AgentActive', 'RobotActive', 'AgentStop', 'RobotStop', 'DistributeActive', 'CustomerStop', 'Timeout', 'NoWorkTimeStop',
] as const;
export type SessionStatus = (typeof SESSION_STATUSES)[number];

export type SenderKind = 'customer' | 'secretary' | 'system' | 'ai' | 'me' | 'agent';
export type MessageType = 'text' | 'markdown' | 'image' | 'video' | 'voice' | 'file' | 'sticker' | 'template' | 'location' | 'event' | 'system' | 'recall';
export type MessageStatus = 'sending' | 'sent' | 'failed';
export type TaskStatus = 'in_progress' | 'completed' | 'Delete';
export type TodoStatus = 'pending' | 'completed';
export type CustomerChannel = 'line' | 'facebook' | 'instagram' | 'whatsapp' | 'webchat';

export interface RoomMember {
  id: string | null;
  memberId: string;
  openId: string | null;
  type: string | null;
  roomId: string | null;
  tenantId: string | null;
  serviceNumberId: string | null;
  status: string | null;
  privilege: string | null;
  lastReadSequence: number | null;
  lastReceivedSequence: number | null;
  firstSequence: number | null;
  userInfo: { id: string | null; openId: string | null; name: string | null; avatarId: string | null } | null;
}

export interface ServiceRoomCheckData {
  useConsultAI?: boolean;
  useAssistAI?: boolean;
  lastSession?: { sessionId?: string; customerId?: string; agentId?: string; startTime?: unknown; serviceTime?: unknown; status?: string };
}

export interface ChatRoom {
  id: string;
  tenantId?: string;
  bffType?: string;
  name: string;
  avatar?: string;
  avatarText?: string;
  avatarBg?: string;
  lastMessage: string;
  lastSequence?: number;
  time: string;
  updateTime: string;
  status: RoomStatus;
  sessionStatus?: SessionStatus;
  sessionId?: string;
  roomType: RoomType;
  messageSource: SenderKind;
  unreadCount: number;
  isRead: boolean;
  lastReadMessageId?: string;
  isPinned: boolean;
  isMuted: boolean;
  isFavorite: boolean;
  hasDraft: boolean;
  hasFailed?: boolean;
  isVip?: boolean;
  hiddenToSecretary?: boolean;
  contactType?: string;
  customerId?: string;
  contactId?: string;
  customerStatus?: string;
  secretaryName?: string;
  memberCount?: number;
  serviceNumberId?: string;
  agentId?: string;
  agentName?: string;
  serviceStartedAt?: number | null;
  ownerId?: string;
  sponsorId?: string;
  isTransfer?: boolean;
  transferReason?: string;
  mergeTargetRoomId?: string;
  businessId?: string;
  parentRoomId?: string;
  taskInfo?: { name?: string; status?: string; description?: string };
  serviceRoomCheckData?: ServiceRoomCheckData;
  members?: RoomMember[];
  hydrationStatus?: string;
  handover?: { status: string; [key: string]: unknown };
  channel?: string;
}

export interface Attachment {
  fileId?: string;
  fileKey?: string;
  bucketName?: string;
  fileName?: string;
  fileSize?: number;
  fileUrl?: string;
  thumbnailUrl?: string;
  thumbnailSize?: number;
  thumbnailWidth?: number;
  thumbnailHeight?: number;
  width?: number;
  height?: number;
  duration?: number;
  mimeType?: string;
  stickerId?: string;
  packageId?: string;
}

export interface ChatMessage {
  id: string;
  roomId: string;
  tenantId?: string;
  sequence?: number;
  readSequence?: number;
  sender: SenderKind;
  senderId?: string;
  senderName?: string;
  senderAvatar?: string;
  type: MessageType;
  text: string;
  createdAt: number;
  status: MessageStatus;
  flag?: number | string;
  attachment?: Attachment;
  template?: TemplateCard;
  templateContent?: Record<string, unknown>;
  event?: { eventName: string; text: string };
  location?: { title?: string; address?: string; latitude?: number; longitude?: number };
  replyToId?: string;
  structuredContent?: unknown;
  /** The room's unread count as the backend saw it right after this message. */
  roomUnreadCount?: number;
  /** Delivered by the offline queue's replay: backlog, whatever its age (it counts as unread, but never rings). */
  replayed?: boolean;
}

export type { TemplateAction, TemplateCard };

export interface TaskMessage {
  id: string;
  content: string;
  text: string;
  createdAt: string;
  time: string;
  senderId?: string;
  senderName?: string;
  senderAvatar?: string;
  isSelf: boolean;
  type: MessageType;
  attachment?: Attachment;
}

export interface TaskMember {
  id: string;
  name: string;
  avatar?: string;
  role: 'owner' | 'member';
  status?: string;
}

export interface TaskItem {
  id: string;
  taskRoomId: string;
  businessId: string;
  taskNumber: number;
  taskName: string;
  description: string;
  status: TaskStatus;
  dueDate?: Date;
  createdAt: Date;
  lastUpdateTime: Date;
  completedAt?: Date;
  relatedChatRoomId?: string;
  customerRoomId?: string;
  customerId?: string;
  customerName?: string;
  customerAvatar?: string;
  lastMessage?: string;
  lastMessageRaw?: string;
  unreadCount: number;
  isPinned: boolean;
  isUrgent: boolean;
  ownerId?: string;
  ownerName?: string;
  ownerAvatar?: string;
  messages: TaskMessage[];
  members?: TaskMember[];
}

export interface TodoItem {
  id: string;
  content: string;
  createdAt: Date;
  updatedAt: Date;
  deleteTime?: Date;
  reminderTime?: Date;
  status: TodoStatus;
  accountId?: string;
  tenantId?: string;
  relatedChatRoomId?: string;
  relatedMessageId?: string;
  relatedClientId?: string;
  relatedTaskId?: string;
}

export interface CrmClient {
  id: string;
  name: string;
  alias?: string;
  avatar?: string;
  serviceNumberId?: string;
  favorites: Array<{ userId: string; serviceNumberId: string; clientId: string; createdAt: Date }>;
  isVIP: boolean;
  vipLevel?: number;
  manuallyMarked: boolean;
  joinedAt: Date;
  lastInteraction: Date;
  chatRoomId?: string;
  lastIncomingAt?: Date;
  isFollowingOnly: boolean;
  totalMessages: number;
  activeDays: number;
  conversationCount: number;
  referralCount: number;
  totalPurchase: number;
  orderCount: number;
  avgOrderValue: number;
  statusBadge?: string;
  unreadCount: number;
  lastMessage?: string;
}

export interface CrmCustomer {
  id: string;
  name: string;
  avatar: string;
  status?: string;
  phone?: string;
  email?: string;
  company?: string;
  channels: CustomerChannel[];
  tags: string[];
  source?: CustomerChannel;
  firstContact: string;
  lastContact: string;
  totalConversations: number;
  satisfaction?: number;
  notes?: string;
  remarkName?: string;
  contactType?: string;
  entrySourceId?: string;
  roomId?: string;
}

export interface CustomerCard {
  id: string;
  name: string;
  avatar?: string;
  channel?: string;
  roomId?: string;
  remarkName?: string;
  lastMessage?: string;
  roomStatus?: string;
  isVIP: boolean;
  tags: string[];
  lastContactAt?: string;
}

/** The contact fields the CRM lists carry along with a relation. */
export type ContactInfo = Record<string, unknown>;

export interface CrmLabel {
  id: string;
  tenantId?: string;
  serviceNumberId?: string;
  name: string;
  description?: string;
  color?: string;
  status?: string;
  sourceType?: string;
  labelType?: string;
  createTime?: number;
  updateTime?: number;
}

export interface LabelBinding {
  id: string;
  objectId?: string;
  entityId?: string;
  serviceNumberId?: string;
  labelId?: string;
  status?: string;
  createTime?: number;
  updateTime?: number;
  contactInfo?: ContactInfo;
}

export interface FavoriteRelation {
  favoriteId: string;
  userId?: string;
  clientId?: string;
  serviceNumberId?: string;
  status?: string;
  createdAt?: number;
  updatedAt?: number;
  contactInfo?: ContactInfo;
}

export interface VipContact {
  vipId: string;
  clientId?: string;
  serviceNumberId?: string;
  labelId?: string;
  status?: string;
  createdAt?: number;
  updatedAt?: number;
  contactInfo?: ContactInfo;
}

export interface RecentContact {
  clientId: string;
  serviceNumberId?: string;
  joinedAt?: number;
  updatedAt?: number;
  contactInfo: ContactInfo;
}

export interface RecentInteraction {
  clientId: string;
  serviceNumberId?: string;
  lastInteractionAt?: number;
  updatedAt?: number;
  contactInfo: ContactInfo;
}

export interface LineGroupContact {
  relationId: string;
  tenantId?: string;
  serviceNumberId?: string;
  lineGroupId?: string;
  contactId?: string;
  lineGroupRoomId?: string;
  serviceRoomId?: string;
  scopeId?: string;
  status?: string;
  contactType?: string;
  name?: string;
  alias?: string;
  rawName?: string;
  sourceContactId?: string;
  avatarId?: string;
  accountId?: string;
  channel?: string;
  contactCreateTime?: number;
  contactUpdateTime?: number;
  relationCreateTime?: number;
  relationUpdateTime?: number;
}

export interface ContactScope {
  id?: string;
  scopeId?: string;
  name?: string;
  channel?: string;
  code?: string;
  avatarId?: string;
  roomId?: string;
  serviceNumberId?: string;
}

export interface ContactDetail {
  id: string;
  name: string;
  accountId?: string;
  age?: number;
  alias?: string;
  avatarId?: string;
  contactType?: string;
  birthday?: Date;
  bloodType?: string;
  businessCardId?: string;
  channel?: string;
  company?: string;
  companyAddress?: string;
  companyDepartment?: string;
  companyDuty?: string;
  companyEmail?: string;
  companyPhone?: string;
  description?: string;
  email?: string;
  favoriteItem?: { id: string };
  gender?: string;
  interests?: string;
  isKovaCompany?: boolean;
  isBindKova?: boolean;
  isCollectInfo?: boolean;
  isFavorite: boolean;
  isJoinKova?: boolean;
  labels: string[];
  languages?: string;
  maritalStatus?: string;
  openId?: string;
  parentAddressBookId?: string;
  phone?: string;
  roomId?: string;
  sourceContactId?: string;
  scopes: ContactScope[];
  serviceNumberId?: string;
  serviceRoomId?: string;
  tenantId?: string;
  createTime?: Date;
  updateTime?: Date;
}

export interface TenantEmployee {
  id: string;
  tenantId?: string;
  accountId?: string;
  name?: string;
  channel?: string;
  personRoomId?: string;
  joinType?: string;
  status?: string;
  avatarId?: string;
}

export interface ServiceNumberMember {
  memberId: string;
  accountId?: string;
  tenantId?: string;
  serviceNumberId?: string;
  status?: string;
  type?: string;
  privilege?: string;
  name?: string;
  avatarId?: string;
}

export interface BusinessAccount {
  id: string;
  name: string;
  icon?: string;
  color?: string;
  description?: string;
  createdAt?: string;
  stats?: { totalServed?: number; satisfaction?: number; responseTime?: number };
}

export interface TenantConversation {
  id: string;
  customer: string;
  avatar?: string;
  channel?: string;
  lastMessage?: string;
  timestamp?: string;
  unread?: number;
  type: 'completed' | 'ai' | 'human';
  status?: 'waiting' | 'serving';
  tags?: string[];
  isAlert?: boolean;
  waitTime?: number;
  messages?: TenantMessage[];
  customerId?: string;
  relatedTasks?: unknown;
}

/** One message of a tenant conversation as the overview stores it. */
export interface TenantMessage {
  id: string;
  type: string;
  sender?: string;
  avatar?: string;
  content: string;
  timestamp: string;
  isRead: boolean;
  aiContext?: unknown;
}
