// What the composer takes from the upload module.
import { prepareImageForUpload, uploadMessageAttachment } from '@/data/upload';
import type { AttachmentTransport } from './attachment-jobs';

export const composerTransport: AttachmentTransport = {
  prepareImage: (file) => prepareImageForUpload(file),
  upload: (file, messageType, options) => uploadMessageAttachment(file, messageType, options),
};
