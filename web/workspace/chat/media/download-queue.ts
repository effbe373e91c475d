// Downloads of files and videos shown in bubbles: two at a time, at most five waiting or running.
import { create } from 'zustand';

export const MAX_RUNNING_DOWNLOADS = 2;
export const MAX_DOWNLOAD_TASKS = 5;

export type DownloadStatus = 'queued' | 'downloading' | 'downloaded' | 'failed' | 'cancelled' | 'rejected';

export interface DownloadProgress {
  loaded: number;
  total: number;
  percent: number;
  indeterminate: boolean;
}

export type ProgressReport = { loaded: number; total?: number; percent?: number };

export interface DownloadJob {
  key: string;
  fileName?: string;
  fileSizeBytes?: number;
  download(signal: AbortSignal, onProgress: (progress: ProgressReport) => void): Promise<unknown>;
  open?(): unknown;
}

export interface DownloadTask extends Omit<DownloadJob, 'download'> {
  status: DownloadStatus;
  progress: DownloadProgress;
  updatedAt: number;
  error?: string;
  download: DownloadJob['download'];
}

/** The task key: type and file id, else the direct address, the message id, the file name, else "unknown". */
export function downloadTaskKey(type: string, ids: { fileId?: string; url?: string; messageId?: string; fileName?: string }): string {
  const fileId = ids.fileId?.trim();
  if (fileId) return `${type}:${fileId}`;
  return ids.url?.trim() || ids.messageId?.trim() || ids.fileName?.trim() || 'unknown';
}

export function normaliseProgress(report: ProgressReport): DownloadProgress {
  const loaded = Math.max(0, report.loaded || 0);
  const total = report.total && report.total > 0 ? report.total : 0;
  const raw = report.percent ?? (total ? (loaded / total) * 100 : 0);
  return { loaded, total, percent: Math.min(100, Math.max(0, raw)), indeterminate: !total };
}

const EMPTY_PROGRESS: DownloadProgress = { loaded: 0, total: 0, percent: 0, indeterminate: true };
const isActive = (task: DownloadTask) => task.status === 'queued' || task.status === 'downloading';

interface DownloadQueueState {
  tasks: Record<string, DownloadTask>;
  add(job: DownloadJob): DownloadTask;
  cancel(key: string): void;
  clear(): void;
}

const controllers = new Map<string, AbortController>();

export const useDownloadQueue = create<DownloadQueueState>((set, get) => {
  const patch = (key: string, change: Partial<DownloadTask>) =>
    set((s) => (s.tasks[key] ? { tasks: { ...s.tasks, [key]: { ...s.tasks[key]!, ...change, updatedAt: Date.now() } } } : s));

  const startNext = () => {
    const tasks = Object.values(get().tasks);
    const running = tasks.filter((t) => t.status === 'downloading').length;
    const waiting = tasks.filter((t) => t.status === 'queued').sort((a, b) => a.updatedAt - b.updatedAt);
    for (const task of waiting.slice(0, Math.max(0, MAX_RUNNING_DOWNLOADS - running))) start(task.key);
  };

  const start = (key: string) => {
    const task = get().tasks[key];
    if (!task) return;
    const controller = new AbortController();
    controllers.set(key, controller);
    patch(key, { status: 'downloading', progress: EMPTY_PROGRESS, error: undefined });
    const onProgress = (report: ProgressReport) => {
      if (controllers.get(key) === controller) patch(key, { progress: normaliseProgress(report) });
    };
    void Promise.resolve()
      .then(() => task.download(controller.signal, onProgress))
      .then(
        () => {
          if (controllers.get(key) !== controller) return;
          controllers.delete(key);
          patch(key, { status: 'downloaded', progress: { ...get().tasks[key]!.progress, percent: 100 } });
          startNext();
          // The newest open action (a second click may have replaced it) runs once; its failure is its own.
          void Promise.resolve()
            .then(() => get().tasks[key]?.open?.())
            .catch(() => undefined);
        },
        (error: unknown) => {
          if (controllers.get(key) !== controller) return;
          controllers.delete(key);
          const aborted = controller.signal.aborted || (error instanceof Error && error.name === 'AbortError');
          patch(key, { status: aborted ? 'cancelled' : 'failed', error: error instanceof Error ? error.message : String(error) });
          startNext();
        },
      );
  };

  return {
    tasks: {},
    add(job) {
      const existing = get().tasks[job.key];
      if (existing && isActive(existing)) {
        patch(job.key, { open: job.open });
        return get().tasks[job.key]!;
      }
      const active = Object.values(get().tasks).filter(isActive);
      const running = active.filter((t) => t.status === 'downloading').length;
      const status: DownloadStatus = active.length >= MAX_DOWNLOAD_TASKS ? 'rejected' : running < MAX_RUNNING_DOWNLOADS ? 'downloading' : 'queued';
      const task: DownloadTask = { ...job, status: status === 'rejected' ? 'rejected' : 'queued', progress: EMPTY_PROGRESS, updatedAt: Date.now() };
      set((s) => ({ tasks: { ...s.tasks, [job.key]: task } }));
      if (status === 'downloading') start(job.key);
      return get().tasks[job.key]!;
    },
    cancel(key) {
      const controller = controllers.get(key);
      controllers.delete(key);
      controller?.abort();
      const task = get().tasks[key];
      if (task && isActive(task)) {
        patch(key, { status: 'cancelled' });
        startNext();
      }
    },
    clear() {
      for (const controller of controllers.values()) controller.abort();
      controllers.clear();
      set({ tasks: {} });
    },
  };
});
