// The sender's picture at the start of a run, with the sender's initial when there is none.
import { useRowT } from '../list-texts';
import { useAvatarUrl } from '@/workspace/ui/use-avatar-url';
import { ASSISTANT_NAME, ASSISTANT_SENDER_ID } from '../../previews/message-bubble';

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
  const direct = avatar && isAddress(avatar) ? avatar : undefined;
  const resolved = useAvatarUrl(direct ? undefined : avatar);
  const url = direct ?? resolved;
  const contained = systemRoom || senderId === ASSISTANT_SENDER_ID || name === ASSISTANT_NAME;
  return (
    <span
      className="flex h-9 w-9 shrink-0 items-center justify-center overflow-hidden rounded-full text-sm text-white"
      style={{ background: url && contained ? '#fff' : avatarBg ?? '#94a3b8' }}
      title={name || t('messageList.visitor')}
      data-testid="message-list-avatar"
    >
      {url ? (
        <img src={url} alt="" className={`h-full w-full ${contained ? 'object-contain' : 'object-cover'}`} loading="lazy" decoding="async" />
      ) : (
        avatarFallbackText(avatarText, name, t('messageList.visitorInitial'))
      )}
    </span>
  );
}
