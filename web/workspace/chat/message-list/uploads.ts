// Uploads in progress for a room, as the list shows them until their message arrives: the
// composer's upload queue, read through its per-room selector.
import { uploadsForRoom, useUploadQueue, type UploadPlaceholder } from '@/workspace/composer/upload-queue';

export type UploadItem = UploadPlaceholder;

export function useRoomUploads(roomId: string): readonly UploadItem[] {
  return useUploadQueue(uploadsForRoom(roomId));
}

export const uploadActions = {
  cancel: (clientId: string) => useUploadQueue.getState().cancel(clientId),
  retry: (clientId: string) => useUploadQueue.getState().retry(clientId),
  /** A failed or cancelled upload goes; a running one is cancelled. */
  remove: (clientId: string) => useUploadQueue.getState().discard(clientId),
};
