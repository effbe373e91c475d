// The team's robots and their knowledge: files, web sites, YouTube links and texts they answer from, upload
// progress and the prompt settings.
import { tenantOperations, type OperationRecord } from '../../../transport/operations';
import type { ProgressOptions } from '@/transport/progress-post';
import { isObj, num, text, type Obj } from '@/utilities/values';
import { callOperation } from '../envelope';
import { EMPTY_LIST, confirmedMutation, flagMutation, plainRead, readA, withOptionalFile } from './shapes';
import type { ListAnswer } from './people';

export const DEFAULT_ROBOT_STORAGE_BYTES = 40 * 1024 * 1024;
const LOGGED_ROBOTS = 10;

export async function listMyRobots(request: Obj = {}): Promise<ListAnswer> {
  const answer = await readA<ListAnswer>(tenantOperations.myRobotList, { request }, { ...EMPTY_LIST });
  const items = Array.isArray(answer?.items) ? answer.items : [];
  console.info('[Tenant] response listMyRobots', {
    count: items.length,
    robots: items.slice(0, LOGGED_ROBOTS).map((r) => (isObj(r) ? { id: r.id, robotId: r.robotId, name: r.name, status: r.status } : r)),
  });
  return answer;
}

export async function listPricingPackagesByCode(request: Obj): Promise<ListAnswer | { items: unknown[] }> {
  const answer = await readA<unknown>(tenantOperations.pricingPackageItemListByCode, { request }, { ...EMPTY_LIST });
  return Array.isArray(answer) ? { items: answer } : (answer as ListAnswer);
}

export const myRobotActiveByRobotId = async (request: Obj) => (await plainRead<Obj>(tenantOperations.myRobotActiveByRobotId, { request })) ?? {};
/** Renaming and deleting throw the backend's reason when it refuses. */
export const updateMyRobot = (request: Obj) => confirmedMutation(tenantOperations.updateMyRobot, { request });
export const deleteMyRobot = (request: Obj) => confirmedMutation(tenantOperations.deleteMyRobot, { request });
export const downloadRobotServiceAttachment = (request: Obj) => plainRead(tenantOperations.downloadRobotServiceAttachment, { request });

export const saveRobotServicePromptConfig = async (request: Obj) => (await callOperation(tenantOperations.saveRobotServicePromptConfig, { request })).success === true;

/** Setting knowledge answers the stored entry when the backend gives one, else whether it took it. */
async function setKnowledge(operation: OperationRecord, request: Obj): Promise<unknown> {
  const data = (await callOperation(operation, { request })).data;
  return isObj(data) ? data : !!data;
}

export const setRobotServiceWebSite = (request: Obj) => setKnowledge(tenantOperations.setRobotServiceWebSite, request);
export const setRobotServicePlainText = (request: Obj) => setKnowledge(tenantOperations.setRobotServicePlainText, request);
export const setRobotServiceYoutubeLink = (request: Obj) => setKnowledge(tenantOperations.setRobotServiceYoutubeLink, request);
export const deleteRobotServiceWebSite = (request: Obj) => flagMutation(tenantOperations.deleteRobotServiceWebSite, { request });
export const deleteRobotServicePlainText = (request: Obj) => flagMutation(tenantOperations.deleteRobotServicePlainText, { request });
export const deleteRobotServiceYoutubeLink = (request: Obj) => flagMutation(tenantOperations.deleteRobotServiceYoutubeLink, { request });
export const deleteRobotServiceFile = (request: Obj) => flagMutation(tenantOperations.deleteRobotServiceFile, { request });

/** Uploads a knowledge file: the file travels in the form part "request.file"; progress and cancelling are the caller's choice. */
export async function uploadRobotServiceAttachment(request: Obj, file?: Blob | null, sending: ProgressOptions = {}): Promise<unknown> {
  const data = (await withOptionalFile(tenantOperations.uploadRobotServiceAttachment, request, 'file', file, sending)).data;
  return isObj(data) ? data : !!data;
}

const first = (source: Obj, ...keys: string[]): unknown => keys.map((k) => source[k]).find((v) => v !== undefined && v !== null);
const firstText = (source: Obj, ...keys: string[]): string | undefined => keys.map((k) => text(source[k])).find((v) => v !== undefined);
const listOf = (source: Obj, ...keys: string[]): Obj[] => {
  const value = first(source, ...keys);
  return Array.isArray(value) ? value.filter(isObj) : [];
};

export interface RobotAssets {
  files: Array<{ id: unknown; fileId: unknown; name: string; size: number; uploadedAt?: number; accessPath: unknown; accessUrl: unknown }>;
  webSites: Array<{ url: string; remark: unknown }>;
  youtubeLinks: Array<{ youtubeLink: string; remark: unknown }>;
  plainTexts: Array<{ content: string; remark: unknown }>;
  totalBytes: number;
  usedBytes: number;
}

const utf8Bytes = (value: string) => new TextEncoder().encode(value).length;

/** The knowledge of a robot service in one form, whichever naming (camel or snake case) the backend answers in. */
export function normalizeRobotAssets(answer: unknown): RobotAssets {
  const a: Obj = isObj(answer) ? answer : {};
  const files = listOf(a, 'uploadFiles', 'upload_files').map((f) => {
    const uploaded = [f.updateAt, f.update_at, f.createAt, f.create_at].map(num).find((t) => t !== undefined && t > 0);
    const file: RobotAssets['files'][number] = {
      id: f.id ?? null, fileId: first(f, 'fileId', 'file_id') ?? null, name: firstText(f, 'name', 'fileName', 'file_name') ?? 'Unknown', size: num(f.size) ?? 0,
      accessPath: f.accessPath ?? null, accessUrl: f.accessUrl ?? null,
    };
    if (uploaded !== undefined) file.uploadedAt = uploaded;
    return file;
  });
  const webSites = listOf(a, 'urlContents', 'url_contents')
    .map((w) => ({ url: firstText(w, 'websiteUrl', 'website_url') ?? '', remark: w.remark ?? null }))
    .filter((w) => w.url);
  const youtubeLinks = listOf(a, 'youtubeContents', 'youtube_contents')
    .map((y) => ({ youtubeLink: firstText(y, 'youtubeLink', 'youtube_link') ?? '', remark: y.remark ?? null }))
    .filter((y) => y.youtubeLink);
  const plainTexts = listOf(a, 'plainTextContents', 'plain_text_contents')
    .map((p) => ({ content: firstText(p, 'plainText', 'plain_text') ?? '', remark: p.remark ?? null }))
    .filter((p) => p.content);
  const total = num(a.totalBytes);
  const used = num(a.usedBytes);
  return {
    files, webSites, youtubeLinks, plainTexts,
    totalBytes: total !== undefined && total > 0 ? total : DEFAULT_ROBOT_STORAGE_BYTES,
    usedBytes: used ?? files.reduce((n, f) => n + f.size, 0) + plainTexts.reduce((n, p) => n + utf8Bytes(p.content), 0),
  };
}

export async function getRobotServiceAssets(request: Obj): Promise<RobotAssets | undefined> {
  const data = await plainRead(tenantOperations.robotServiceAssets, { request });
  return data === undefined ? undefined : normalizeRobotAssets(data);
}

export interface AttachmentProgress {
  taskId: unknown;
  progress: number;
  status: string;
  failed: boolean;
  completed: boolean;
  success: boolean;
  message: string;
}

const FAILED = ['Failed', 'Error', 'Errored', 'Rejected', 'Aborted'];
const DONE = ['Completed', 'Success', 'Succeeded', 'Done', 'Finished'];
const oneOf = (status: string, list: string[]) => list.includes(status) || list.map((s) => s.toLowerCase()).includes(status);

/** Upload progress of a knowledge file from the backend's task answer, whichever names it uses. */
export function normalizeAttachmentProgress(answer: unknown, taskId: unknown): AttachmentProgress {
  const whole: Obj = isObj(answer) ? answer : {};
  const tasks = Array.isArray(whole.tasks) ? whole.tasks.filter(isObj) : [];
  const entry = tasks.find((t) => (t.taskId ?? t.task_id) === taskId) ?? whole;
  const raw = num(first(entry, 'progress', 'percent', 'percentage', 'progressPercent', 'progress_percent'));
  const progress = Math.min(100, Math.max(0, raw ?? 0));
  const status = firstText(entry, 'status', 'taskStatus', 'task_status') ?? '';
  const failed = oneOf(status, FAILED);
  const completed = !failed && (entry.completed === true || progress >= 100 || oneOf(status, DONE));
  const success = failed ? false : typeof entry.success === 'boolean' ? entry.success : completed;
  const message = firstText(entry, 'msg', 'message', 'latest_message', 'latestMessage') ?? '';
  return { taskId: taskId ?? null, progress, status, failed, completed, success, message };
}

export async function getRobotServiceAttachmentProgress(request: Obj & { taskId?: unknown }): Promise<AttachmentProgress | undefined> {
  const data = await plainRead(tenantOperations.robotServiceAttachmentProgress, { request });
  return data === undefined ? undefined : normalizeAttachmentProgress(data, request.taskId);
}

export interface PromptConfig {
  schemaVersion: number;
  persona: string;
  background: string;
  tone: string;
  contentSize: string;
  greetingText: string;
  thanksText: string;
  noAnswerText: string;
  answerStyle: string;
  domainTerms: { userLabel: string; serviceLabel: string };
}

/** The robot's prompt settings under their current names; older answers used other ones. */
export function normalizePromptConfig(answer: unknown): PromptConfig {
  const outer: Obj = isObj(answer) ? answer : {};
  const c: Obj = isObj(outer.promptConfig) ? outer.promptConfig : isObj(outer.config) ? outer.config : outer;
  const terms: Obj = isObj(c.domainTerms) ? c.domainTerms : {};
  const t = (...keys: string[]) => firstText(c, ...keys) ?? '';
  return {
    schemaVersion: num(c.schemaVersion) ?? 1,
    persona: t('persona', 'rolePersona', 'robotPersona'),
    background: t('background', 'chatBackground'),
    tone: t('tone', 'replyTone'),
    contentSize: t('contentSize', 'replyLength'),
    greetingText: t('greetingText', 'welcomeMessage'),
    thanksText: t('thanksText', 'thankYouText', 'thanksMessage'),
    noAnswerText: t('noAnswerText', 'fallbackReplyText', 'noAnswerMessage'),
    answerStyle: t('answerStyle', 'replyStyle'),
    domainTerms: {
      userLabel: text(terms.userLabel) ?? t('userLabel', 'userTitle', 'userAlias'),
      serviceLabel: text(terms.serviceLabel) ?? t('serviceLabel', 'serviceTitle', 'serviceAlias'),
    },
  };
}

export async function getRobotServicePromptConfig(request: Obj): Promise<PromptConfig | undefined> {
  const data = await plainRead(tenantOperations.robotServicePromptConfig, { request });
  return data === undefined ? undefined : normalizePromptConfig(data);
}
