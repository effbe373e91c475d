// The sender's picture at the start of a run, with the sender's initial when there is none.
import { HeadAvatar } from '@/ui/HeadAvatar';
import { ASSISTANT_NAME, ASSISTANT_SENDER_ID } from '../../previews/message-bubble';
import { useRowT } from '../list-texts';

export interface SenderAvatarProps {
  avatar?: string;
  avatarText?: string;
  avatarBg?: string;
  name: string;
  senderId?: string;
  /** System rooms draw their pictures whole on white. */
  systemRoom?: boolean;
}

const isAddress = (value: string) => /^(https?:|data:|blob:|\/)/.test(value);

/** The letter shown without a picture: the sender's avatar text, else the name's first character, else "访". */
export function avatarFallbackText(avatarText: string | undefined, name: string | undefined, visitorInitial: string): string {
  return avatarText?.trim().slice(0, 1) || [...(name?.trim() ?? '')][0] || visitorInitial;
}

export function SenderAvatar({ avatar, avatarText, avatarBg, name, senderId, systemRoom }: SenderAvatarProps) {
  const t = useRowT();
  const address = avatar && isAddress(avatar) ? avatar : undefined;
  return (
    <span title={name || t('messageList.visitor')} className="shrink-0">
      <HeadAvatar
        imageUrl={address}
        avatarId={address ? undefined : avatar}
        fallbackText={avatarFallbackText(avatarText, name, t('messageList.visitorInitial'))}
        fallbackBackground={avatarBg}
        sizeClass="size-9"
        containImage={systemRoom || senderId === ASSISTANT_SENDER_ID || name === ASSISTANT_NAME}
        testIdPrefix="message-list-avatar"
      />
    </span>
  );
}
