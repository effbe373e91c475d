// The stored file an upload answers, in the names the chat and broadcast screens use.
import { fileRefFrom, uploadedFileRefOf, type UploadedFileRef } from '@/transport/rest';

export interface UploadedFile {
  fileUrl: string;
  fileId?: string;
  fileKey?: string;
  bucketName?: string;
  fileName?: string;
  fileSize?: number;
  mimeType?: string;
  thumbnailUrl?: string;
  width?: number;
  height?: number;
  duration?: number;
}

export function toUploadedFile(ref: UploadedFileRef): UploadedFile {
  const { url, name, size, ...rest } = ref;
  const file: UploadedFile = { fileUrl: url, ...rest };
  if (name !== undefined) file.fileName = name;
  if (size !== undefined) file.fileSize = size;
  return file;
}

/** Reads an answer's `data` (or the answer itself); fails with the upload texts when it names no file address. */
export const readUploadedFile = (answer: unknown): UploadedFile => toUploadedFile(fileRefFrom(answer));

/** As `readUploadedFile`, but a refusal (`success` false) fails first with the backend's `msg`. */
export const readUploadAnswer = (answer: unknown): UploadedFile => toUploadedFile(uploadedFileRefOf(answer));
