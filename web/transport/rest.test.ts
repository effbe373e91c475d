// @vitest-environment node
import { unzipSync } from 'fflate';
import { createHash } from 'node:crypto';
import { describe, expect, test } from 'vitest';
import { downloadFile, downloadStickerPackage, fetchThemeItem, fetchThemeList, getFileDownloadUrl, uploadMessageAttachment } from './rest';
import { withSignedInBackend } from './testing/signedInBackend';

const signedIn = withSignedInBackend('rest');

describe('themes', () => {
  test('the list asks with the fixed paging and keeps themes with an id and a name', async () => {
    const themes = await fetchThemeList();
    expect(themes.map((t) => t.id)).toEqual(['theme-1', 'theme-2']);
    const [entry] = await signedIn.backend.requests();
    expect(entry).toMatchObject({ path: '/base/theme/v1/list', body: { pageIndex: 0, pageSize: 50, key: '', direction: 'desc', refreshTime: 0 } });
  });

  test('an expired-login envelope is thrown as the expiry text', async () => {
    await signedIn.backend.control('fault', { match: { path: '/base/theme/v1/list' }, status: 200, body: '{"success":false,"msg":"token expired"}' });
    await expect(fetchThemeList()).rejects.toThrow('登录状态已失效，请重新登录');
  });

  test('a blank theme id sends nothing and gives nothing', async () => {
    expect(await fetchThemeItem('  ')).toBeUndefined();
    expect(await signedIn.backend.requests()).toEqual([]);
    expect(await fetchThemeItem(' theme-2 ')).toMatchObject({ id: 'theme-2' });
  });
});

describe('files', () => {
  test('an uploaded attachment is read by the server and comes back by download', async () => {
    const bytes = new Uint8Array([137, 80, 78, 71, 1, 2, 3]);
    const ref = await uploadMessageAttachment(new File([bytes], 'p.png', { type: 'image/png' }), 'Image');
    expect(ref).toMatchObject({ name: 'p.png', size: 7, mimeType: 'image/png' });
    const [entry] = await signedIn.backend.requests();
    expect(entry.files?.[0]).toMatchObject({ field: 'file', filename: 'p.png', size: 7, sha256: createHash('sha256').update(bytes).digest('hex') });
    expect(entry).toMatchObject({ fields: { messageType: 'Image' } });
    expect(entry.headers).toMatchObject({ satoken: signedIn.token });
    const blob = await downloadFile(ref.fileId!);
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(bytes);
    expect(await getFileDownloadUrl(ref.fileId!)).toBe(`${signedIn.backend.url}/files/${ref.fileId}`);
  });

  test.each([
    ['a blank file id', () => downloadFile(' '), 'fileId 不可為空'],
    ['a blank id for the address', () => getFileDownloadUrl(''), 'fileId 不可為空'],
    ['a blank package id', () => downloadStickerPackage(' '), '貼圖包 ID 不可為空'],
  ])('%s fails before sending', async (_name, call, message) => {
    await expect(call()).rejects.toThrow(message);
    expect(await signedIn.backend.requests()).toEqual([]);
  });

  test.each([
    ['/base/attachment/v1/file/download', { status: 200, body: '', contentType: 'image/png' }, () => downloadFile('f1'), '下載文件失敗：空內容'],
    ['/base/attachment/v1/file/download', { status: 500, body: '{"msg":"壞了"}' }, () => downloadFile('f1'), '下載圖片失敗：500 Internal Server Error：壞了'],
    ['/base/attachment/v1/file/download/redirect/url/f1', { status: 200, body: '{"data":{}}' }, () => getFileDownloadUrl('f1'), '下載文件失敗：重定向地址為空'],
    ['/base/attachment/v1/file/download/redirect/url/f1', { status: 404, body: 'gone', contentType: 'text/plain' }, () => getFileDownloadUrl('f1'), '下載文件失敗：404 Not Found：gone'],
    ['/base/sticker/package/v1/download/p1', { status: 200, body: '' }, () => downloadStickerPackage('p1'), '下載貼圖包失敗：空內容'],
    ['/base/attachment/v2/message/upload', { status: 200, body: '{"success":true,"data":{"name":"x"}}' }, () => uploadMessageAttachment(new File(['x'], 'x.txt'), 'File'), '上传失败：返回数据缺少文件地址'],
    ['/base/attachment/v2/message/upload', { status: 200, body: '{"success":false,"msg":"太大了"}' }, () => uploadMessageAttachment(new File(['x'], 'x.txt'), 'File'), '太大了'],
    ['/base/attachment/v2/message/upload', { status: 413, body: '' }, () => uploadMessageAttachment(new File(['x'], 'x.txt'), 'File'), '上传失败：413 Payload Too Large'],
  ])('%s answering %j', async (path, fault, call, message) => {
    await signedIn.backend.control('fault', { match: { path }, ...fault });
    await expect(call()).rejects.toThrow(message);
  });

  test('a text address and the address inside data are both read', async () => {
    await signedIn.backend.control('fault', { match: { path: '/base/attachment/v1/file/download/redirect/url/f2' }, times: 1, status: 200, body: 'https://cdn.example/f2', contentType: 'text/plain' });
    expect(await getFileDownloadUrl('f2', true)).toBe('https://cdn.example/f2');
    await signedIn.backend.control('fault', { match: { path: '/base/attachment/v1/file/download/redirect/url/f2' }, times: 1, status: 200, body: '{"data":"https://cdn.example/d"}' });
    expect(await getFileDownloadUrl('f2')).toBe('https://cdn.example/d');
  });

  test('a sticker package arrives as a zip archive', async () => {
    const blob = await downloadStickerPackage(' pkg-dogs ');
    const entries = unzipSync(new Uint8Array(await blob.arrayBuffer()));
    expect(Object.keys(entries).sort()).toEqual(['pkg-dogs/201.png', 'pkg-dogs/201_t.png', 'pkg-dogs/202.PNG', 'pkg-dogs/202_t.png', 'pkg-dogs/manifest.json']);
    expect((await signedIn.backend.requests())[0].path).toBe('/base/sticker/package/v1/download/pkg-dogs');
    await expect(downloadStickerPackage('pkg 1')).rejects.toThrow('下載貼圖包失敗：404 Not Found：贴图包不存在');
    expect((await signedIn.backend.requests()).at(-1)?.path).toBe('/base/sticker/package/v1/download/pkg%201');
  });

  test('a 401 on a download runs the token check and fails as expired when the token is dead', async () => {
    await signedIn.backend.control('revoke', { token: signedIn.token });
    await expect(downloadFile('f1')).rejects.toThrow('登录状态已失效，请重新登录');
    const names = (await signedIn.backend.requests()).map((e) => e.operationName ?? e.path ?? e.event);
    expect(names).toEqual(['revoke', '/base/attachment/v1/file/download', 'tokenCheck']);
  });
});
