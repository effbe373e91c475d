// The REST paths of the backend: themes, message attachments, file downloads and sticker packages.
import { storedFileAnswer, storeFile } from './attachments.mjs';
import { ok } from './demo.mjs';
import { readMultipart } from './multipart.mjs';
import { record, takeFault, tokenOf, tokenStatus, waitIfHeld } from './state.mjs';
import { stickerArchive, stickerIcon } from './stickers.mjs';
import { WEBCHAT_THEMES, webchatTheme } from './themes.mjs';
import { offeredDownloadUrl } from './update-offer.mjs';

// A 1×1 PNG, the demo picture behind every file id the stand-in has not seen uploaded.
const DEMO_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==',
  'base64',
);

function fileOf(state, fileId) {
  return state.files.get(fileId) ?? stickerIcon(fileId) ?? { name: `${fileId}.png`, mimeType: 'image/png', data: DEMO_PNG };
}

/** Answers a REST request, or null when the path is not one of the backend's. */
export async function handleRest(state, req, url, readJson, baseUrl) {
  const path = url.pathname;
  const headers = req.headers;
  const routes = [
    ['POST', /^\/base\/theme\/v1\/list$/, async () => {
      const body = await readJson();
      record(state, { kind: 'rest', path, body, headers });
      return { json: ok({ items: WEBCHAT_THEMES, count: WEBCHAT_THEMES.length, hasNextPage: false, refreshTime: Date.now() }) };
    }],
    ['POST', /^\/base\/theme\/v1\/item\/(.+)$/, async (m) => {
      record(state, { kind: 'rest', path, body: await readJson(), headers });
      return { json: ok(webchatTheme(decodeURIComponent(m[1]))) };
    }],
    ['POST', /^\/base\/attachment\/v2\/message\/upload$/, async () => {
      let body;
      try {
        body = await readMultipart(req);
      } catch (error) {
        // A client that cancels mid-body leaves a request that never completes: nothing is stored.
        record(state, { kind: 'rest', path, aborted: error.message, headers });
        throw error;
      }
      const { fields, files } = body;
      const file = files.find((f) => f.field === 'file');
      const description = files.map(({ field, filename, mimeType, size, sha256 }) => ({ field, filename, mimeType, size, sha256 }));
      record(state, { kind: 'rest', path, fields, files: description, headers });
      if (!file) return { status: 400, json: { success: false, msg: '缺少文件' } };
      if (file.truncated) return { status: 413, json: { success: false, msg: '文件过大' } };
      if (!fields.messageType) return { status: 400, json: { success: false, msg: '缺少 messageType' } };
      return { json: ok(storedFileAnswer(baseUrl, storeFile(state, file), file)) };
    }],
    ['POST', /^\/base\/attachment\/v1\/file\/download$/, async () => {
      const body = await readJson();
      record(state, { kind: 'rest', path, body, headers });
      const file = fileOf(state, String(body?.fileId ?? ''));
      return { raw: file.data, contentType: file.mimeType };
    }],
    ['GET', /^\/base\/attachment\/v1\/file\/download\/redirect\/url\/(.+)$/, async (m) => {
      record(state, { kind: 'rest', path, query: Object.fromEntries(url.searchParams), headers });
      return { json: ok({ url: offeredDownloadUrl(state, decodeURIComponent(m[1])) ?? `${baseUrl}/files/${m[1]}` }) };
    }],
    ['POST', /^\/base\/sticker\/package\/v1\/download\/(.+)$/, async (m) => {
      record(state, { kind: 'rest', path, headers });
      const archive = stickerArchive(state, decodeURIComponent(m[1]));
      if (!archive) return { status: 404, json: { success: false, msg: '贴图包不存在' } };
      return { raw: archive, contentType: 'application/zip' };
    }],
    ['GET', /^\/files\/(.+)$/, async (m) => {
      const file = fileOf(state, decodeURIComponent(m[1]));
      return { raw: file.data, contentType: file.mimeType };
    }],
  ];
  for (const [method, pattern, answer] of routes) {
    const match = req.method === method ? pattern.exec(path) : null;
    if (!match) continue;
    const fault = takeFault(state, { path });
    if (fault?.delayMs) await new Promise((resolve) => setTimeout(resolve, fault.delayMs));
    // A held path reads nothing of its body until released: a client's upload stalls part-way, as on a slow line.
    await waitIfHeld(state, path);
    if (fault?.status) {
      record(state, { kind: 'rest', path, fault: fault.status, headers });
      return { status: fault.status, raw: fault.body ?? '', contentType: fault.contentType ?? 'application/json' };
    }
    if (!path.startsWith('/files/') && tokenStatus(state, tokenOf(headers)) !== 'valid') {
      record(state, { kind: 'rest', path, rejected: 'unauthorized', headers });
      return { status: 401, json: { success: false, msg: 'Unauthorized', code: 'UNAUTHORIZED' } };
    }
    return answer(match);
  }
  return null;
}
