// The state of a bubble's download in the shared queue: waiting, running with its percentage (an
// indeterminate bar at 38 % when the size is unknown) and a cancel button, or done.
import { useRowT } from '../list-texts';
import { useDownloadQueue } from '../../media';
import { cn } from '@/ui/cn';

export function DownloadState({ downloadKey }: { downloadKey: string }) {
  const t = useRowT();
  const task = useDownloadQueue((s) => s.tasks[downloadKey]);
  const cancel = useDownloadQueue((s) => s.cancel);
  if (!task || (task.status !== 'queued' && task.status !== 'downloading')) return null;
  const percent = task.progress.indeterminate ? 38 : Math.round(task.progress.percent);
  return (
    <div className="flex items-center gap-2 text-xs text-slate-500" data-testid="message-list-download">
      <span>{task.status === 'queued' ? t('messageList.video.queued') : t('messageList.video.downloading')}</span>
      <span className="h-1 flex-1 overflow-hidden rounded bg-slate-200">
        <span className={cn('block h-full bg-sky-500', task.progress.indeterminate && 'animate-pulse')} style={{ width: `${percent}%` }} />
      </span>
      {!task.progress.indeterminate && <span>{percent}%</span>}
      <button type="button" className="text-rose-500 hover:underline" onClick={() => cancel(downloadKey)}>
        {t('messageList.video.cancelDownload')}
      </button>
    </div>
  );
}
