// A round avatar for the frame until the shared head avatar is in place: the picture of an avatar id,
// else the first letter of the fallback text on a colour.
import { useAvatarUrl } from '@/workspace/ui/use-avatar-url';

export interface FrameAvatarProps {
  avatarId?: string | null;
  fallbackText?: string | null;
  fallbackBackground?: string | null;
  sizeClass?: string;
  testIdPrefix?: string;
}

export function FrameAvatar({ avatarId, fallbackText, fallbackBackground, sizeClass = 'size-11', testIdPrefix = 'frame-avatar' }: FrameAvatarProps) {
  const url = useAvatarUrl(avatarId);
  const text = fallbackText?.trim() || '?';
  return (
    <span className={`relative inline-flex shrink-0 ${sizeClass}`} data-testid={testIdPrefix}>
      {url ? (
        <img src={url} alt={text} className="size-full rounded-full object-cover" draggable={false} />
      ) : (
        <span
          role="img"
          aria-label={text}
          className="flex size-full items-center justify-center rounded-full bg-slate-600 text-sm font-semibold text-white"
          style={fallbackBackground ? { backgroundColor: fallbackBackground } : undefined}
        >
          {text.slice(0, 2).toUpperCase()}
        </span>
      )}
    </span>
  );
}
