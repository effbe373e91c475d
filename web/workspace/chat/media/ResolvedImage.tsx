// A picture of a bubble, shown from the media cache by file id or from its addresses.
import type { ImgHTMLAttributes } from 'react';
import { useResolvedMediaUrl } from './use-resolved-media';

export interface ResolvedImageProps extends Omit<ImgHTMLAttributes<HTMLImageElement>, 'src' | 'onError'> {
  fileId?: string;
  primary?: string;
  fallback?: string;
  preferThumbnail?: boolean;
}

export function ResolvedImage({ fileId, primary, fallback, preferThumbnail, alt = '', ...rest }: ResolvedImageProps) {
  const media = useResolvedMediaUrl({ fileId, primary, fallback, mediaType: 'image', preferThumbnail });
  if (media.error || !media.url) return <span role="img" aria-label={alt} data-media-state={media.error ? 'error' : 'loading'} {...rest} />;
  return <img src={media.url} alt={alt} onError={media.onError} data-media-state="shown" {...rest} />;
}
