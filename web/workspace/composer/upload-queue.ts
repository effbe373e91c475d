// The page's upload queue: attachments are uploaded one at a time before their messages are sent.
// It outlives chat windows (a task keeps running when its window closes) and owns the object URLs
// of its tasks: they are revoked when the task goes, and never leave the page.
import { create } from 'zustand';
import { onSessionReset } from '@/auth/session-reset';
import {
  admission, advanceProgress, DEFAULT_FILE_NAME, DEFAULT_MIME_TYPE, EMPTY_PROGRESS, isActiveUpload,
  type ProgressReport, type UploadKind, type UploadProgress, type UploadStatus,
} from './upload-rules';

/** What one run of a task may do; every call is ignored once the run is no longer the task's current one. */
export interface UploadRun {
  signal: AbortSignal;
  progress(report: ProgressReport): void;
  dimensions(width?: number, height?: number): void;
  /** The file is stored: the task turns `sending` and the next upload may start. */
  stored(dimensions: { width?: number; height?: number }): void;
  /** The message with the task's key is in the chat store; the placeholder gives way to its bubble. */
  messageShown(): void;
  current(): boolean;
}

export interface UploadJob {
  key: string;
  roomId: string;
  fileName?: string;
  fileSizeBytes: number;
  mimeType?: string;
  kind: UploadKind;
  previewUrl?: string;
  posterUrl?: string;
  width?: number;
  height?: number;
  /** Uploads the file and sends its message; rejects with an AbortError when cancelled. */
  run(run: UploadRun): Promise<void>;
}

export interface UploadTask extends UploadJob {
  fileName: string;
  mimeType: string;
  status: UploadStatus;
  progress: UploadProgress;
  updatedAt: number;
  error?: string;
  runNumber: number;
  messageShown: boolean;
  createdAt: number;
}

/** One placeholder of the message list. */
export interface UploadPlaceholder {
  clientId: string;
  roomId: string;
  kind: UploadKind;
  fileName: string;
  size: number;
  mimeType: string;
  progress: number;
  indeterminate: boolean;
  status: UploadStatus;
  previewUrl?: string;
  posterUrl?: string;
  width?: number;
  height?: number;
  error?: string;
  createdAt: number;
}

interface UploadQueueState {
  tasks: Record<string, UploadTask>;
  /** Adds a task; answers it (the running one for a key already active, a `rejected` one when full). */
  enqueue(job: UploadJob): UploadTask;
  cancel(key: string): void;
  remove(key: string): void;
  retry(key: string): void;
  /** A placeholder's delete: a failed or cancelled task goes, any other is cancelled. */
  discard(key: string): void;
  clear(): void;
}

const controllers = new Map<string, AbortController>();

const revoke = (url: string | undefined) => {
  if (url?.startsWith('blob:')) URL.revokeObjectURL(url);
};

const isAbort = (error: unknown, signal: AbortSignal) => signal.aborted || (error instanceof Error && error.name === 'AbortError');

export const useUploadQueue = create<UploadQueueState>((set, get) => {
  const patch = (key: string, change: Partial<UploadTask>) =>
    set((s) => (s.tasks[key] ? { tasks: { ...s.tasks, [key]: { ...s.tasks[key]!, ...change, updatedAt: Date.now() } } } : s));

  const drop = (key: string) => {
    const task = get().tasks[key];
    if (!task) return;
    controllers.get(key)?.abort();
    controllers.delete(key);
    revoke(task.previewUrl);
    revoke(task.posterUrl);
    set((s) => {
      const { [key]: _gone, ...rest } = s.tasks;
      return { tasks: rest };
    });
  };

  const startNext = () => {
    const tasks = Object.values(get().tasks);
    if (tasks.some((t) => t.status === 'uploading')) return;
    const oldest = tasks.filter((t) => t.status === 'queued').sort((a, b) => a.updatedAt - b.updatedAt)[0];
    if (oldest) start(oldest.key);
  };

  const start = (key: string) => {
    const task = get().tasks[key];
    if (!task) return;
    controllers.get(key)?.abort();
    const controller = new AbortController();
    controllers.set(key, controller);
    const runNumber = task.runNumber + 1;
    patch(key, { status: 'uploading', progress: EMPTY_PROGRESS, error: undefined, runNumber, messageShown: false });
    const current = () => get().tasks[key]?.runNumber === runNumber && !controller.signal.aborted;
    const run: UploadRun = {
      signal: controller.signal,
      current,
      progress(report) {
        const t = get().tasks[key];
        if (current() && t?.status === 'uploading') patch(key, { progress: advanceProgress(t.progress, report) });
      },
      dimensions(width, height) {
        if (current()) patch(key, { ...(width ? { width } : {}), ...(height ? { height } : {}) });
      },
      stored(dimensions) {
        const t = get().tasks[key];
        if (!current() || t?.status !== 'uploading') return;
        patch(key, { status: 'sending', ...dimensions, progress: { ...t.progress, percent: 100, indeterminate: false } });
        startNext();
      },
      messageShown() {
        if (current()) patch(key, { messageShown: true });
      },
    };
    void Promise.resolve()
      .then(() => task.run(run))
      .then(
        () => {
          if (!current()) return;
          controllers.delete(key);
          // The message is in the chat store now (sent or failed there): the task and its URLs go.
          drop(key);
          startNext();
        },
        (error: unknown) => {
          if (get().tasks[key]?.runNumber !== runNumber) return;
          if (controllers.get(key) === controller) controllers.delete(key);
          const aborted = isAbort(error, controller.signal);
          patch(key, { status: aborted ? 'cancelled' : 'failed', error: aborted ? undefined : error instanceof Error ? error.message : String(error) });
          startNext();
        },
      );
  };

  return {
    tasks: {},
    enqueue(job) {
      const place = admission(Object.values(get().tasks), job.key);
      if (place === 'existing') return get().tasks[job.key]!;
      const task: UploadTask = {
        ...job,
        fileName: job.fileName?.trim() || DEFAULT_FILE_NAME,
        mimeType: job.mimeType?.trim() || DEFAULT_MIME_TYPE,
        status: place === 'rejected' ? 'rejected' : 'queued',
        progress: EMPTY_PROGRESS,
        updatedAt: Date.now(),
        runNumber: 0,
        messageShown: false,
        createdAt: Date.now(),
      };
      if (place === 'rejected') {
        // A refused task never shows; its URLs are the queue's to release.
        revoke(job.previewUrl);
        revoke(job.posterUrl);
        return task;
      }
      set((s) => ({ tasks: { ...s.tasks, [job.key]: task } }));
      if (place === 'uploading') start(job.key);
      return get().tasks[job.key]!;
    },
    cancel(key) {
      const task = get().tasks[key];
      if (!task || !isActiveUpload(task.status)) return;
      const controller = controllers.get(key);
      controllers.delete(key);
      // A new run number first, so whatever the aborted run still reports is ignored.
      patch(key, { status: 'cancelled', runNumber: task.runNumber + 1 });
      controller?.abort();
      startNext();
    },
    remove(key) {
      const wasUploading = get().tasks[key]?.status === 'uploading';
      drop(key);
      if (wasUploading) startNext();
    },
    retry(key) {
      const task = get().tasks[key];
      if (!task || (task.status !== 'failed' && task.status !== 'cancelled')) return;
      const busy = Object.values(get().tasks).some((t) => t.status === 'uploading');
      patch(key, { status: 'queued', progress: EMPTY_PROGRESS, error: undefined });
      if (!busy) start(key);
    },
    discard(key) {
      const status = get().tasks[key]?.status;
      if (status === 'failed' || status === 'cancelled') get().remove(key);
      else get().cancel(key);
    },
    clear() {
      for (const key of Object.keys(get().tasks)) drop(key);
    },
  };
});

const SHOWN: ReadonlySet<UploadStatus> = new Set<UploadStatus>(['queued', 'uploading', 'failed', 'cancelled', 'sending']);

function toPlaceholder(task: UploadTask): UploadPlaceholder {
  return {
    clientId: task.key, roomId: task.roomId, kind: task.kind, fileName: task.fileName, size: task.fileSizeBytes, mimeType: task.mimeType,
    progress: Math.round(task.progress.percent), indeterminate: task.progress.indeterminate, status: task.status, createdAt: task.createdAt,
    ...(task.previewUrl ? { previewUrl: task.previewUrl } : {}), ...(task.posterUrl ? { posterUrl: task.posterUrl } : {}),
    ...(task.width ? { width: task.width } : {}), ...(task.height ? { height: task.height } : {}), ...(task.error ? { error: task.error } : {}),
  };
}

type Selector = (state: UploadQueueState) => UploadPlaceholder[];
const selectors = new Map<string, Selector>();

/**
 * The placeholders of one room, oldest first: tasks waiting, uploading, failed or cancelled, and those
 * sending until their message is in the chat store. The selector answers the same array while the
 * tasks did not change, so components can subscribe with it directly.
 */
export function uploadsForRoom(roomId: string): Selector {
  let selector = selectors.get(roomId);
  if (!selector) {
    let lastTasks: Record<string, UploadTask> | null = null;
    let last: UploadPlaceholder[] = [];
    selector = (state) => {
      if (state.tasks === lastTasks) return last;
      lastTasks = state.tasks;
      const next = Object.values(state.tasks)
        .filter((t) => t.roomId === roomId && SHOWN.has(t.status) && !(t.status === 'sending' && t.messageShown))
        .sort((a, b) => a.createdAt - b.createdAt)
        .map(toPlaceholder);
      const same = next.length === last.length && next.every((p, i) => JSON.stringify(p) === JSON.stringify(last[i]));
      if (!same) last = next;
      return last;
    };
    selectors.set(roomId, selector);
  }
  return selector;
}

onSessionReset(() => useUploadQueue.getState().clear());
