// The round avatar of a person, team or room: its picture when there is one that renders, else its
// initials on a colour, with optional favourite and pinned marks.
import { cn } from '@/ui/cn';
import { Pin, Star } from 'lucide-react';
import { useMemo, useState } from 'react';
import { avatarBackground, avatarInitials } from './avatar-initials';
import { useAvatarUrl } from './use-avatar-url';

export interface HeadAvatarProps {
  imageUrl?: string | null;
  avatarId?: string | null;
  fallbackText?: string | null;
  fallbackBackground?: string | null;
  sizeClass?: string;
  favorite?: boolean;
  pinned?: boolean;
  testIdPrefix?: string;
  /** Draw the picture whole on white instead of filling the circle (logos). */
  containImage?: boolean;
  className?: string;
}

export function HeadAvatar({
  imageUrl,
  avatarId,
  fallbackText,
  fallbackBackground,
  sizeClass = 'size-11',
  favorite,
  pinned,
  testIdPrefix = 'head-avatar',
  containImage,
  className,
}: HeadAvatarProps) {
  const resolved = useAvatarUrl(imageUrl ? null : avatarId);
  const url = imageUrl || resolved;
  // The failure belongs to one address: another address (or id) gets its own try.
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  const initials = useMemo(() => avatarInitials(fallbackText), [fallbackText]);
  const showImage = Boolean(url) && failedUrl !== url;
  const label = fallbackText?.trim() || '?';

  return (
    // The initials are sized by the circle (a container), so two characters stay on one line inside a small one.
    <span className={cn('relative inline-flex shrink-0 [container-type:inline-size]', sizeClass, className)} data-testid={testIdPrefix}>
      {showImage ? (
        <img
          src={url}
          alt={label}
          draggable={false}
          className={cn('size-full rounded-full', containImage ? 'bg-white object-contain' : 'object-cover')}
          data-testid={`${testIdPrefix}-image`}
          onError={() => {
            console.error('[head-avatar] image render failed', url);
            setFailedUrl(url ?? null);
          }}
        />
      ) : (
        <span
          role="img"
          aria-label={label}
          className="flex size-full select-none items-center justify-center whitespace-nowrap rounded-full text-[length:min(0.875rem,40cqw)] font-semibold text-white"
          style={{ backgroundColor: avatarBackground(initials, fallbackBackground) }}
          data-testid={`${testIdPrefix}-initials`}
        >
          {initials}
        </span>
      )}
      {favorite ? (
        <Star
          aria-hidden
          className="absolute -right-0.5 -top-0.5 size-3.5 fill-amber-400 text-amber-500"
          data-testid={`${testIdPrefix}-favorite`}
        />
      ) : null}
      {pinned ? (
        <Pin
          aria-hidden
          className="absolute -bottom-0.5 -right-0.5 size-3.5 fill-blue-500 text-blue-600"
          data-testid={`${testIdPrefix}-pinned`}
        />
      ) : null}
    </span>
  );
}
