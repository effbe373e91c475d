// A customer's avatar: an address as an image, a stored avatar id through the avatar service, else the
// initials of the shown name; a picture that fails to load gives way to the initials.
import { HeadAvatar } from '@/ui/HeadAvatar';
import { avatarSource } from './customer-rules';

interface Props {
  avatar?: string | null;
  name: string;
  sizeClass: string;
  favorite?: boolean;
  testIdPrefix?: string;
}

export function CustomerAvatar({ avatar, name, sizeClass, favorite, testIdPrefix }: Props) {
  const source = avatarSource(avatar);
  return (
    <HeadAvatar
      imageUrl={source.kind === 'url' ? source.url : null}
      avatarId={source.kind === 'id' ? source.id : null}
      fallbackText={name}
      sizeClass={sizeClass}
      favorite={favorite}
      testIdPrefix={testIdPrefix}
    />
  );
}
