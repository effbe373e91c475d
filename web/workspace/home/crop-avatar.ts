// The square part of a picture the user framed, drawn smoothly and encoded as a JPEG ready to upload.
import { avatarFileName, cropSide } from './profile-rules';

export interface CropArea {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const AVATAR_JPEG_QUALITY = 0.92;

export async function cropAvatar(imageUrl: string, area: CropArea, sourceName: string | undefined): Promise<File> {
  const image = new Image();
  image.src = imageUrl;
  await image.decode();
  const side = cropSide(area);
  const canvas = Object.assign(document.createElement('canvas'), { width: side, height: side });
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no 2d context');
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'high';
  // A JPEG has no transparency: transparent parts would turn black on their own.
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, side, side);
  context.drawImage(image, area.x, area.y, area.width, area.height, 0, 0, side, side);
  const blob = await new Promise<Blob | null>((done) => canvas.toBlob(done, 'image/jpeg', AVATAR_JPEG_QUALITY));
  if (!blob || blob.size === 0) throw new Error('jpeg encoding gave nothing');
  return new File([blob], avatarFileName(sourceName), { type: 'image/jpeg' });
}
