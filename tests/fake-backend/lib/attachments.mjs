// Files the clients upload: message attachments (REST) and broadcast attachments (GraphQL multipart). Each is
// kept in the state's file store and served back by /files/<id> and the download paths.
import { randomUUID } from 'node:crypto';
import { failed, ok } from './envelope.mjs';

export const BUCKET_NAME = 'kova-dev';

/** Keeps an arrived file; answers its new id. */
export function storeFile(state, { filename, mimeType, data }) {
  const fileId = randomUUID();
  state.files.set(fileId, { name: filename, mimeType, data });
  return fileId;
}

export const fileAddress = (baseUrl, fileId) => `${baseUrl}/files/${encodeURIComponent(fileId)}`;

/** The answer of an upload, as the backend describes the stored file. */
export function storedFileAnswer(baseUrl, fileId, file) {
  return { fileId, fileKey: `attachments/${fileId}`, bucketName: BUCKET_NAME, url: fileAddress(baseUrl, fileId), name: file.filename, size: file.size, mimeType: file.mimeType };
}

const BROADCAST_TYPES = new Set(['Image', 'File', 'Video']);

export const attachmentHandlers = {
  UploadBroadcastAttachment: ({ request }, { headers, state }) => {
    const file = request?.file;
    if (!file || !Buffer.isBuffer(file.data)) return failed('缺少文件');
    if (!BROADCAST_TYPES.has(request?.messageType)) return failed(`不支持的类型：${request?.messageType}`);
    const fileId = storeFile(state, file);
    const { fileKey, bucketName, url, name, size } = storedFileAnswer(`http://${headers.host}`, fileId, file);
    return ok({ type: request.messageType, fileId, fileKey, bucketName, size, name, url });
  },
};
