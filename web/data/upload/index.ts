export { readUploadAnswer, readUploadedFile, toUploadedFile, type UploadedFile } from './uploaded-file';
export {
  MAX_UPLOAD_BYTES,
  UPLOAD_TOO_LARGE_MESSAGE,
  uploadBroadcastAttachment,
  uploadMessageAttachment,
  type BroadcastUploadOptions,
  type MessageUploadOptions,
} from './upload-attachment';
export {
  IMAGE_PREPARE_FAILED,
  imageUploadScale,
  measureImageForUpload,
  prepareImageForUpload,
  scaledImageSize,
  type PreparedImage,
} from './prepare-image';
export { offerShellScaling } from './shell-scaling';
