// What the composer takes from the upload module and the desktop picker.
import { prepareImageForUpload, uploadMessageAttachment } from '@/data/upload';
import type { AttachmentTransport } from './attachment-jobs';

export const composerTransport: AttachmentTransport = {
  prepareImage: (file) => prepareImageForUpload(file),
  upload: (file, messageType, options) => uploadMessageAttachment(file, messageType, options),
};

export type PickedMedia = { status: 'unsupported' } | { status: 'cancelled' } | { status: 'selected'; file: File };

/** The native media dialog of the desktop shell; outside it the page's file input is used. */
export async function pickComposerMedia(): Promise<PickedMedia> {
  return { status: 'unsupported' };
}
