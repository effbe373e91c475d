// Uploads in progress for a room, as the list shows them until their message arrives. The composer
// owns the queue; the list reads its placeholders and hands the placeholder's delete back to it.
import { uploadsForRoom, useUploadQueue } from '@/workspace/composer/upload-queue';

export interface UploadItem {
  clientId: string;
  kind: 'image' | 'video' | 'file' | 'voice';
  fileName: string;
  size: number;
  progress: number;
  status: 'uploading' | 'failed' | 'done' | 'cancelled' | string;
  previewUrl?: string;
  createdAt?: number;
  width?: number;
  height?: number;
}

export function useRoomUploads(roomId: string): readonly UploadItem[] {
  return useUploadQueue(uploadsForRoom(roomId));
}

/** The placeholder's delete: removes a failed or cancelled upload, cancels any other. */
export function cancelRoomUpload(roomId: string, clientId: string): void {
  void roomId;
  useUploadQueue.getState().discard(clientId);
}
