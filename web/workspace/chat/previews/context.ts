// What the callers of the message texts know about the people around a message. The texts read no
// store: the chat window, the room list and the task cards pass what they hold.

/** The `chat` namespace's translation function (or any function of the same shape). */
export type Translate = (key: string, options?: Record<string, unknown>) => string;

export interface MemberInfo {
  name?: string;
  avatarId?: string;
  type?: string;
}

export interface ContactInfo {
  name?: string;
  avatarId?: string;
}

export interface EmployeeEntry {
  id?: string;
  accountId?: string;
  personRoomId?: string;
  name?: string;
  avatarId?: string;
}

export interface MessageTextContext {
  t?: Translate;
  currentUserId?: string;
  currentUserIds?: ReadonlySet<string>;
  currentUserName?: string;
  memberInfoMap?: Record<string, MemberInfo>;
  contactInfoMap?: Record<string, ContactInfo>;
  employeeDirectory?: EmployeeEntry[];
  includeSenderPrefix?: boolean;
}

export interface BubbleContext extends MessageTextContext {
  /** The room's type; an older alias is mapped to its canonical type. */
  roomType?: string;
  roomName?: string;
  roomAvatar?: string;
  roomAvatarBg?: string;
  roomAvatarText?: string;
  roomOwnerId?: string;
  customerProfile?: { remarkName?: string; name?: string; avatarId?: string };
  bossServiceNumberId?: string;
  bossServiceNumberName?: string;
  transferRoomNameMap?: Record<string, string>;
}
