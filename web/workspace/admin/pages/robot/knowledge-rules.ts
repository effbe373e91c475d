// The robot's knowledge as the configuration view shows it: sizes and usage, the checks before an entry is
// sent, the task id an add answers, and the progress a poll reports.
import { isObj, trimmed } from '@/utilities/values';

export const POLL_INTERVAL_MS = 2000;
export const MAX_POLLS = 150;

const MB = 1024 * 1024;
export function sizeText(bytes: number): string {
  if (!(bytes > 0)) return '0 B';
  if (bytes >= MB) return `${(bytes / MB).toFixed(1)} MB`;
  if (bytes >= 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${Math.floor(bytes)} B`;
}

/** The used share in percent, two decimals. */
export const usagePercent = (used: number, total: number): number => (total > 0 ? Math.round((used / total) * 10000) / 100 : 0);

/** The web site to send, or null when it is not an http(s) address. */
export function webSiteOf(input: string): string | null {
  const value = input.trim();
  try {
    const url = new URL(value);
    return url.protocol === 'http:' || url.protocol === 'https:' ? value : null;
  } catch {
    return null;
  }
}

/** The video platform's host names: its short-link host and its main host (also under "www." and "m."). */
export const videoLinkHosts = { short: 'youtu.be', main: 'youtube.com' };

/** The video link to send ("https://" put in front when it has no http(s) scheme), or null when it is not a video's address. */
export function videoLinkOf(input: string, hosts = videoLinkHosts): string | null {
  const trimmedInput = input.trim();
  if (!trimmedInput) return null;
  const value = /^https?:\/\//i.test(trimmedInput) ? trimmedInput : `https://${trimmedInput}`;
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return null;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
  const host = url.hostname.toLowerCase();
  if (host === hosts.short) return url.pathname.length > 1 ? value : null;
  if (![hosts.main, `www.${hosts.main}`, `m.${hosts.main}`].includes(host)) return null;
  if (url.pathname === '/watch') return url.searchParams.get('v')?.trim() ? value : null;
  return /^\/(shorts|embed)\/[^/]+/.test(url.pathname) ? value : null;
}

/** The task id of an add answer: taskId or task_id, at the top or inside data. */
export function taskIdOf(answer: unknown): string | null {
  if (!isObj(answer)) return null;
  const inner = isObj(answer.data) ? answer.data : {};
  return trimmed(answer.taskId) ?? trimmed(answer.task_id) ?? trimmed(inner.taskId) ?? trimmed(inner.task_id) ?? null;
}

/** A progress bar's value: clamped to 0–100 and rounded. */
export const shownProgress = (progress: number): number => Math.round(Math.min(100, Math.max(0, Number.isFinite(progress) ? progress : 0)));

export interface Pending {
  kind: 'webSite' | 'video' | 'text' | 'file';
  value: string;
  /** A file's size in bytes. */
  size?: number;
  taskId: string | null;
  progress: number;
  failed: boolean;
}

type PollAnswer = { progress: number; failed: boolean; completed: boolean };

/** Polling ends when the task is done, failed, or after the last allowed poll. */
export const pollEnds = (answer: PollAnswer, polls: number): boolean => answer.completed || answer.failed || polls >= MAX_POLLS;

/** A processed entry after a poll of its task: gone once done, else with the reported progress. */
export const afterPoll = (pending: Pending, answer: PollAnswer): Pending | null => (answer.completed ? null : { ...pending, progress: answer.progress, failed: answer.failed });

/** The knowledge files the robot can read, and the size of one, as the upload area states them. */
export const MAX_KNOWLEDGE_FILE_BYTES = 10 * MB;
const KNOWLEDGE_EXTENSIONS = ['doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'txt', 'md', 'jpg', 'jpeg', 'png', 'pdf'];
export const KNOWLEDGE_FILE_ACCEPT = KNOWLEDGE_EXTENSIONS.map((e) => `.${e}`).join(',');

export const extensionOf = (name: string): string => (/\.([^./\\]+)$/.exec(name)?.[1] ?? '').toLowerCase();

/** Why a chosen file is not sent (checked before a byte leaves), or null when it may go. */
export function knowledgeFileProblem(file: { name: string; size: number }): 'fileTooLarge' | 'fileTypeRefused' | null {
  if (!KNOWLEDGE_EXTENSIONS.includes(extensionOf(file.name))) return 'fileTypeRefused';
  if (file.size > MAX_KNOWLEDGE_FILE_BYTES) return 'fileTooLarge';
  return null;
}
