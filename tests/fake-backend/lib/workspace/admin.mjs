// Team administration: service number profile and settings, channels, invitations, room membership, robot
// knowledge, broadcasts, entry reasons, points and orders.
import { cursorPage, failed, indexPage, live, newId, nextMark, ok } from './store.mjs';
import { metaOAuthHandlers } from './meta-oauth.mjs';
import { broadcastHandlers } from './broadcasts.mjs';
import { quotaHandlers } from './quota.mjs';
import { refuse, withViewer } from './viewer.mjs';
import { fileAddress, storeFile } from '../attachments.mjs';
import { webchatTheme } from '../themes.mjs';

const part = (tenant, name) => (tenant.admin[name] ??= {});
const serviceNumberOf = (viewer, id) => {
  const sn = viewer.tenant.serviceNumbers[id ?? viewer.tenant.bossServiceNumberId];
  if (!sn) refuse('服務號不存在', 'SERVICE_NUMBER_NOT_FOUND');
  return sn;
};
const onlyOwner = (viewer) => {
  if (viewer.employee?.joinType !== 'Owner') refuse('只有團隊擁有者可以操作', 'FORBIDDEN');
};
/** A file the multipart reader placed in the request: its description, or none. */
const MAX_KNOWLEDGE_FILE_BYTES = 10 * 1024 * 1024;
const KNOWLEDGE_EXTENSIONS = new Set(['doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'txt', 'md', 'jpg', 'jpeg', 'png', 'pdf']);
const extensionOf = (name) => (/\.([^./\\]+)$/.exec(name)?.[1] ?? '').toLowerCase();
const uploaded = (value) => (value && typeof value === 'object' && typeof value.filename === 'string' && typeof value.size === 'number' ? value : null);

function robotAssets(tenant, serviceNumberId) {
  return (part(tenant, 'robotAssets')[serviceNumberId] ??= { uploadFiles: [], urlContents: [], youtubeContents: [], plainTextContents: [], tasks: [] });
}

const CHANNEL_KEYS = { line: 'Line', lineLogin: 'LineLogin', facebook: 'Facebook', instagram: 'Instagram' };

function bindChannel(key) {
  return withViewer((viewer, request) => {
    onlyOwner(viewer);
    const sn = serviceNumberOf(viewer, request.serviceNumberId);
    // The credentials come flat or inside the channel's own part of the request (lineDto, facebookDto, instagramDto).
    const { lineDto, facebookDto, instagramDto, ...rest } = request;
    const fields = { ...rest, ...(lineDto ?? facebookDto ?? instagramDto ?? {}) };
    part(viewer.tenant, 'channels')[key] = { ...fields, channel: CHANNEL_KEYS[key], serviceNumberId: sn.id, tenantId: viewer.tenantId, status: 'Enable', accessToken: undefined };
    return ok(true);
  });
}

function unbindChannel(key) {
  return withViewer((viewer) => {
    onlyOwner(viewer);
    const channels = part(viewer.tenant, 'channels');
    if (!channels[key]) return failed('頻道未綁定', 'CHANNEL_NOT_BOUND', false);
    delete channels[key];
    return ok(true);
  });
}

/** Each added entry is listed at once and worked through by a task whose progress rises with every poll. */
function setKnowledge(list, make) {
  return withViewer((viewer, request) => {
    const assets = robotAssets(viewer.tenant, request.serviceNumberId ?? viewer.tenant.bossServiceNumberId);
    const entry = { id: newId(viewer.ws, 'knowledge'), ...make(request, assets), remark: request.remark ?? request.webSites?.[0]?.remark ?? request.youtubeContents?.[0]?.remark ?? '', update_at: nextMark(viewer.ws) };
    assets[list].push(entry);
    const task = { task_id: newId(viewer.ws, 'knowledge-task'), progress_percent: 0, task_status: 'Processing', latest_message: '處理中' };
    assets.tasks.push(task);
    return ok({ ...entry, taskId: task.task_id });
  });
}

const KNOWLEDGE_STEP = 40;
function advanceTask(assets, taskId) {
  const task = assets.tasks.find((t) => t.task_id === taskId);
  if (!task || task.progress_percent >= 100) return;
  task.progress_percent = Math.min(100, task.progress_percent + KNOWLEDGE_STEP);
  if (task.progress_percent === 100) Object.assign(task, { task_status: 'Succeeded', latest_message: '已完成' });
}

function plainTextOf(request) {
  const content = request.plainText ?? request.content;
  if (typeof content !== 'string' || !content.trim()) refuse('文本內容不可為空', 'CONTENT_REQUIRED');
  return { plain_text: content.trim() };
}

function webSiteOf(request, assets) {
  const url = String(request.websiteUrl ?? request.url ?? request.webSites?.[0]?.url ?? '').trim();
  let parsed = null;
  try {
    parsed = new URL(url);
  } catch {
    parsed = null;
  }
  if (!parsed || !['http:', 'https:'].includes(parsed.protocol)) refuse('網站連結無效', 'INVALID_URL');
  if (assets.urlContents.length > 0) refuse('僅允許一組網站連結', 'WEBSITE_LIMIT');
  return { website_url: url };
}

function videoOf(request, assets) {
  const link = String(request.youtubeLink ?? request.youtubeContents?.[0]?.youtubeLink ?? '').trim();
  if (!/^https?:\/\/\S+$/i.test(link)) refuse('影片連結無效', 'INVALID_URL');
  if (assets.youtubeContents.length > 0) refuse('僅允許一個 YouTube 連結', 'VIDEO_LIMIT');
  return { youtubeLink: link };
}

/** An entry is named by its id, or as the page names it: the text, the URL, the video link or the file name. */
const KNOWLEDGE_KEYS = {
  urlContents: (e, r) => e.website_url === r.webSite,
  plainTextContents: (e, r) => e.plain_text === r.content,
  youtubeContents: (e, r) => e.youtubeLink === (r.youtubeLinks?.[0] ?? r.youtubeLink),
  uploadFiles: (e, r) => e.file_name === r.fileNames?.[0],
};

function deleteKnowledge(list) {
  return withViewer((viewer, request) => {
    const assets = robotAssets(viewer.tenant, request.serviceNumberId ?? viewer.tenant.bossServiceNumberId);
    const before = assets[list].length;
    assets[list] = assets[list].filter((e) => !(e.id === request.id || KNOWLEDGE_KEYS[list](e, request)));
    return assets[list].length < before ? ok(true) : failed('知識內容不存在', 'KNOWLEDGE_NOT_FOUND', false);
  });
}

/** The team's website chat page, which the share link and the embed code point at. */
const webchatUrlOf = (viewer) => `https://chat.example/${viewer.tenantId}`;
const WEBCHAT_EMPTY = { sourceThemeId: null, sourceThemeName: null, themeConfigJson: '', floatWindowJson: '', monitorRulesJson: '', featureConfigJson: '' };
const WEBCHAT_JSON = { themeConfigJson: 'object', floatWindowJson: 'object', featureConfigJson: 'object', monitorRulesJson: 'array' };
/** An absent or empty text, or a JSON text holding the kind of value the field stores. */
function jsonOfKind(value, kind) {
  if (value === undefined || value === null || value === '') return true;
  if (typeof value !== 'string') return false;
  try {
    const parsed = JSON.parse(value);
    return kind === 'array' ? Array.isArray(parsed) : parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed);
  } catch {
    return false;
  }
}

const DAY_MS = 86_400_000;
/** An enabled source whose end date has passed reads as expired, one ending within three days as expiring. */
export function inboundStatusNow(reason, now = Date.now()) {
  const period = Number(reason.validityPeriod);
  if (reason.status !== 'Enable' || !(period > 0)) return reason.status;
  const end = period > 1e12 ? period : period * 1000;
  return end + DAY_MS <= now ? 'Expired' : end - now <= 3 * DAY_MS ? 'Expiring' : 'Enable';
}

function inboundReasonSwitch(status) {
  return withViewer((viewer, _request, args) => {
    const reason = viewer.tenant.inboundReasons[args.id];
    if (!reason || !live(reason)) return failed('進線原因不存在', 'NOT_FOUND', false);
    Object.assign(reason, { status, updateTime: nextMark(viewer.ws) });
    return ok(true);
  });
}

function joinTenant(viewer, tenant) {
  const id = newId(viewer.ws, 'employee');
  const mark = nextMark(viewer.ws);
  viewer.account.tenantIds.push(tenant.id);
  tenant.employees[id] = {
    id, name: viewer.account.name, accountId: viewer.accountId, tenantId: tenant.id, channel: 'Kova', personRoomId: viewer.account.personRoomId,
    joinType: 'Member', status: 'Enable', avatarId: '', mood: '', createTime: mark, updateTime: mark,
  };
  // A new employee serves through the team's service numbers as a plain member.
  for (const sn of Object.values(tenant.serviceNumbers)) {
    (tenant.serviceMembers[sn.id] ??= []).push({
      id: `${sn.id}:${id}`, memberId: id, accountId: viewer.accountId, tenantId: tenant.id, serviceNumberId: sn.id, status: 'Enable', type: 'User',
      privilege: 'Common', employeeInfo: { name: viewer.account.name, avatarId: '' }, updateTime: mark,
    });
  }
}

export const adminHandlers = {
  UpdateServiceNumber: withViewer((viewer, request) => {
    onlyOwner(viewer);
    const sn = serviceNumberOf(viewer, request.id ?? request.serviceNumberId);
    for (const key of ['name', 'description', 'openType']) if (typeof request[key] === 'string') sn[key] = request[key];
    if (!sn.name.trim()) refuse('服務號名稱不可為空', 'NAME_REQUIRED');
    sn.updateTime = nextMark(viewer.ws);
    return ok(sn);
  }),
  SetServiceNumberAvatar: withViewer((viewer, request, _variables, ctx) => {
    onlyOwner(viewer);
    const sn = serviceNumberOf(viewer, request.serviceNumberId);
    const file = uploaded(request.file);
    if (!file) refuse('缺少頭圖檔案', 'FILE_REQUIRED');
    if (!String(file.mimeType).startsWith('image/')) refuse('頭圖必須是圖片', 'INVALID_FILE');
    // The picture is kept under its avatar id, and the avatar look-up answers it.
    const avatarId = newId(viewer.ws, 'avatar');
    ctx.state.files.set(avatarId, { name: file.filename, mimeType: file.mimeType, data: file.data });
    Object.assign(sn, { avatarId, updateTime: nextMark(viewer.ws) });
    return ok(sn.avatarId);
  }),
  ServiceNumberConfigItem: withViewer((viewer, request) => ok(part(viewer.tenant, 'config')[serviceNumberOf(viewer, request.serviceNumberId).id] ?? null)),
  SaveServiceNumberConfig: withViewer((viewer, request) => {
    const sn = serviceNumberOf(viewer, request.serviceNumberId);
    part(viewer.tenant, 'config')[sn.id] = { ...request, serviceNumberId: sn.id, tenantId: viewer.tenantId, updateTime: nextMark(viewer.ws) };
    return ok(true);
  }),
  ServiceNumberWebchatItem: withViewer((viewer, request) => {
    const sn = serviceNumberOf(viewer, request.serviceNumberId);
    return ok({ ...WEBCHAT_EMPTY, ...part(viewer.tenant, 'webchat')[sn.id], serviceNumberId: sn.id, tenantId: viewer.tenantId, webchatUrl: webchatUrlOf(viewer) });
  }),
  // A new button icon is kept and served back; its address goes into the button's JSON, as the widget reads it.
  SaveServiceNumberWebchat: withViewer((viewer, request, _variables, ctx) => {
    const sn = serviceNumberOf(viewer, request.serviceNumberId);
    for (const [key, kind] of Object.entries(WEBCHAT_JSON)) if (!jsonOfKind(request[key], kind)) refuse(`WebChat 設定格式錯誤：${key}`, 'INVALID_JSON');
    const file = uploaded(request.headerImage);
    if (file && !String(file.mimeType).startsWith('image/')) refuse('WebChat 圖示必須是圖片', 'INVALID_FILE');
    const previous = part(viewer.tenant, 'webchat')[sn.id] ?? {};
    const icon = file && fileAddress(`http://${ctx.headers.host}`, storeFile(ctx.state, file));
    const iconJson = icon && { floatWindowJson: JSON.stringify({ ...JSON.parse(request.floatWindowJson || '{}'), headerImage: { url: icon }, avatarUrl: icon }) };
    const theme = webchatTheme(request.sourceThemeId);
    part(viewer.tenant, 'webchat')[sn.id] = {
      ...previous, ...request, ...iconJson, headerImage: undefined, ...(theme && { sourceThemeName: theme.name }),
      serviceNumberId: sn.id, tenantId: viewer.tenantId, updateTime: nextMark(viewer.ws),
    };
    return ok(true);
  }),
  PersonalTenantChannelList: withViewer((viewer) => ok(part(viewer.tenant, 'channels'))),
  BindLineChannel: bindChannel('line'),
  BindLineLoginChannel: bindChannel('lineLogin'),
  BindFacebookChannel: bindChannel('facebook'),
  BindInstagramChannel: bindChannel('instagram'),
  UnbindLineChannel: unbindChannel('line'),
  UnbindLineLoginChannel: unbindChannel('lineLogin'),
  UnbindFacebookChannel: unbindChannel('facebook'),
  UnbindInstagramChannel: unbindChannel('instagram'),
  ...metaOAuthHandlers,
  CreateInvitation: withViewer((viewer, request) => {
    const code = `INV${String(viewer.ws.serial + 1).padStart(6, '0')}`;
    viewer.ws.serial += 1;
    const invitation = { code, text: `加入「${viewer.tenant.name}」：${code}`, type: request.type ?? 'JoinTenant', expireTime: nextMark(viewer.ws) + 7 * 86_400_000, tenantId: viewer.tenantId };
    part(viewer.tenant, 'invitations')[code] = invitation;
    return ok(invitation);
  }),
  VerifyInvitationCode: withViewer((viewer, request) => {
    const code = typeof request.code === 'string' ? request.code.trim() : '';
    for (const tenant of Object.values(viewer.ws.tenants)) {
      const invitation = tenant.admin.invitations?.[code];
      if (!invitation) continue;
      if (invitation.expireTime < Date.now()) return failed('邀請碼已過期', 'INVITATION_EXPIRED');
      // The client joins a team by verifying its invitation: the account becomes a member there.
      if (['JoinTenant', 'JoinServiceNumber'].includes(invitation.type) && !viewer.account.tenantIds.includes(tenant.id)) joinTenant(viewer, tenant);
      return ok({ code, tenantId: tenant.id, tenantName: tenant.name, serviceNumberId: tenant.bossServiceNumberId, type: invitation.type, expireTime: invitation.expireTime });
    }
    return failed('', 'INVITATION_NOT_FOUND');
  }),
  AddRoomMembers: withViewer((viewer, request) => {
    const members = (viewer.tenant.members[request.roomId] ??= []);
    const mark = nextMark(viewer.ws);
    for (const memberId of request.memberIds ?? []) {
      const employee = viewer.tenant.employees[memberId];
      if (!employee) return failed(`成員 ${memberId} 不存在`, 'MEMBER_NOT_FOUND', false);
      const existing = members.find((m) => m.memberId === memberId);
      if (existing) Object.assign(existing, { status: 'Enable', updateTime: mark });
      else members.push({ id: `${request.roomId}:${memberId}`, memberId, accountId: employee.accountId, type: 'User', status: 'Enable', privilege: 'Common', roomId: request.roomId, tenantId: viewer.tenantId, userInfo: { id: memberId, name: employee.name, avatarId: employee.avatarId }, updateTime: mark });
    }
    return ok(true);
  }),
  DeleteRoomMembers: withViewer((viewer, request) => {
    const mark = nextMark(viewer.ws);
    for (const m of viewer.tenant.members[request.roomId] ?? []) if ((request.memberIds ?? []).includes(m.memberId)) Object.assign(m, { status: 'Delete', updateTime: mark });
    return ok(true);
  }),
  SetMemberPrivilege: withViewer((viewer, request) => {
    onlyOwner(viewer);
    const member = (viewer.tenant.members[request.roomId] ?? []).find((m) => m.memberId === request.memberId);
    if (!member) return failed('成員不存在', 'MEMBER_NOT_FOUND', false);
    Object.assign(member, { privilege: request.privilege, updateTime: nextMark(viewer.ws) });
    return ok(true);
  }),
  // A stored avatar's own picture; any other id gets a one-pixel picture.
  GetAvatarBase64: (variables, ctx) =>
    ok(ctx.state.files.get(String(variables?.request?.avatarId ?? ''))?.data?.toString('base64') ?? 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII='),
  RobotServiceAssets: withViewer((viewer, request) => {
    const { tasks: _tasks, ...assets } = robotAssets(viewer.tenant, request.serviceNumberId ?? viewer.tenant.bossServiceNumberId);
    return ok({ ...assets, totalBytes: 40 * 1024 * 1024 });
  }),
  SetRobotServiceWebSite: setKnowledge('urlContents', webSiteOf),
  SetRobotServicePlainText: setKnowledge('plainTextContents', plainTextOf),
  SetRobotServiceYoutubeLink: setKnowledge('youtubeContents', videoOf),
  DeleteRobotServiceWebSite: deleteKnowledge('urlContents'),
  DeleteRobotServicePlainText: deleteKnowledge('plainTextContents'),
  DeleteRobotServiceYoutubeLink: deleteKnowledge('youtubeContents'),
  DeleteRobotServiceFile: deleteKnowledge('uploadFiles'),
  /**
   * A knowledge file is kept (for its download) and worked through by a task whose progress rises with every
   * poll. Files over 10 MB and kinds the robot cannot read are refused.
   */
  UploadRobotServiceAttachment: withViewer((viewer, request) => {
    const file = uploaded(request.file);
    if (!file || !Buffer.isBuffer(file.data)) refuse('缺少檔案', 'FILE_REQUIRED');
    if (!KNOWLEDGE_EXTENSIONS.has(extensionOf(file.filename))) refuse('不支援此文件類型', 'FILE_TYPE_REFUSED');
    if (file.size > MAX_KNOWLEDGE_FILE_BYTES) refuse('單個文件不超過 10MB', 'FILE_TOO_LARGE');
    const assets = robotAssets(viewer.tenant, request.serviceNumberId ?? viewer.tenant.bossServiceNumberId);
    const fileId = storeFile(viewer.state, file);
    const entry = { id: newId(viewer.ws, 'knowledge-file'), file_id: fileId, file_name: file.filename, size: file.size, accessPath: `robot-knowledge/${fileId}`, update_at: nextMark(viewer.ws) };
    assets.uploadFiles = assets.uploadFiles.filter((f) => f.file_name !== file.filename);
    assets.uploadFiles.push(entry);
    const task = { task_id: newId(viewer.ws, 'upload-task'), progress_percent: 0, task_status: 'Processing', latest_message: '處理中' };
    assets.tasks.push(task);
    return ok({ taskId: task.task_id, fileId });
  }),
  /** A stored knowledge file's address (served by /files/<id>), by the access path its listing gave. */
  DownloadRobotServiceAttachment: withViewer((viewer, request, _args, ctx) => {
    const assets = robotAssets(viewer.tenant, request.serviceNumberId ?? viewer.tenant.bossServiceNumberId);
    const entry = assets.uploadFiles.find((f) => f.accessPath === request.filePath);
    if (!entry || !viewer.state.files.has(entry.file_id)) refuse('檔案不存在', 'NOT_FOUND');
    return ok({ fileName: entry.file_name, downloadUrl: fileAddress(`http://${ctx.headers.host}`, entry.file_id) });
  }),
  RobotServiceAttachmentProgress: withViewer((viewer, request) => {
    const assets = robotAssets(viewer.tenant, request.serviceNumberId ?? viewer.tenant.bossServiceNumberId);
    if (request.taskId) advanceTask(assets, request.taskId);
    return ok({ tasks: assets.tasks });
  }),
  RobotServicePromptConfig: withViewer((viewer, request) => ok({ promptConfig: part(viewer.tenant, 'prompts')[request.serviceNumberId ?? viewer.tenant.bossServiceNumberId] ?? null })),
  SaveRobotServicePromptConfig: withViewer((viewer, request) => {
    part(viewer.tenant, 'prompts')[request.serviceNumberId ?? viewer.tenant.bossServiceNumberId] = request.promptConfig ?? request;
    return ok(true);
  }),
  ...broadcastHandlers,
  InboundReasonList: withViewer((viewer, request) => {
    const key = typeof request.key === 'string' ? request.key : '';
    const list = Object.values(viewer.tenant.inboundReasons)
      .filter(live)
      .map((r) => ({ ...r, status: inboundStatusNow(r) }))
      .filter((r) => (!key || r.sourceName.includes(key)) && (!request.sourceType || r.sourceType === request.sourceType) && (!request.status || r.status === request.status))
      .sort((a, b) => b.createTime - a.createTime);
    return ok({ ...indexPage(viewer.ws, list, { pageIndex: request.pageIndex, pageSize: request.pageSize, defaultPageSize: 20 }), webchatUrl: webchatUrlOf(viewer) });
  }),
  SaveInboundReason: withViewer((viewer, request) => {
    const name = typeof request.sourceName === 'string' ? request.sourceName.trim() : '';
    if (!name) refuse('', 'NAME_REQUIRED');
    const at = nextMark(viewer.ws);
    const existing = request.id ? viewer.tenant.inboundReasons[request.id] : null;
    if (request.id && !existing) refuse('進線原因不存在', 'NOT_FOUND');
    const reason = existing ?? { id: newId(viewer.ws, 'inbound'), tenantId: viewer.tenantId, inboundCount: 0, inboundTransferCount: 0, createTime: at };
    Object.assign(reason, {
      sourceName: name, sourceType: request.sourceType ?? 'CUSTOM', description: request.description ?? '', businessId: request.businessId ?? null,
      validityPeriod: request.validityPeriod ?? null, status: request.status === false ? 'Disable' : 'Enable', updateTime: at,
    });
    viewer.tenant.inboundReasons[reason.id] = reason;
    return ok({ ...reason, status: inboundStatusNow(reason) });
  }),
  EnableInboundReason: inboundReasonSwitch('Enable'),
  DisableInboundReason: inboundReasonSwitch('Disable'),
  DeleteInboundReason: inboundReasonSwitch('Delete'),
  ...quotaHandlers,
};
