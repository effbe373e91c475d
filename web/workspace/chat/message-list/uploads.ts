// Uploads in progress for a room, as the list shows them until their message arrives. The composer
// owns the queue; until it is there the list reads an empty one through this one seam.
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

const NONE: readonly UploadItem[] = [];

export function useRoomUploads(roomId: string): readonly UploadItem[] {
  void roomId;
  return NONE;
}

/** Cancels one upload; nothing to cancel until the composer's queue is there. */
export function cancelRoomUpload(roomId: string, clientId: string): void {
  void roomId;
  void clientId;
}
