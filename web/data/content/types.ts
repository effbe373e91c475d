export type BadgeTone = 'muted' | 'success';

export interface TemplateAction {
  id: string;
  text: string;
  href?: string;
  title?: string;
  label?: string;
  url?: string;
  type?: string;
  code?: string;
  data?: unknown;
}

export interface TemplateCard {
  title: string;
  subtitle?: string;
  subTitle?: string;
  description?: string;
  imageUrl?: string;
  coverUrl?: string;
  orientation?: 'horizontal' | 'vertical';
  statusBadge?: { text: string; tone: BadgeTone };
  actions?: TemplateAction[];
}

export type InterpretedContent =
  | { type: 'event'; text: string; event: { eventName: string; text: string } }
  | { type: 'template'; text: string; template: TemplateCard }
  | { type: 'text'; text: string };

export interface DirectoryEntry {
  id?: string;
  accountId?: string;
  personRoomId?: string;
  name?: string;
}

export interface InterpretContext {
  senderName?: string;
  senderId?: string;
  currentUserId?: string;
  currentUserName?: string;
  bossServiceNumberOwnerId?: string;
  bossServiceNumberId?: string;
  bossServiceNumberName?: string;
  employeeDirectory?: DirectoryEntry[];
  memberInfoMap?: Record<string, { name?: string; type?: string }>;
  contactInfoMap?: Record<string, { name?: string }>;
  transferRoomNameMap?: Record<string, string>;
  roomName?: string;
}
