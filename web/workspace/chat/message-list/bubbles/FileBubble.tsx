// A file card: type label, shortened name and size; a click opens the file through the download
// queue, whose progress the card shows.
import { useRowT } from '../list-texts';
import { fileSizeText, fileTypeLabel, shortFileName } from '../file-card';
import { DownloadState } from './DownloadState';

export interface FileBubbleProps {
  fileName?: string;
  fileSizeBytes?: number;
  mimeType?: string;
  downloadKey?: string;
  onOpen?: () => void;
  upload?: { progress: number; onCancel?: () => void };
}

export function FileBubble({ fileName, fileSizeBytes, mimeType, downloadKey, onOpen, upload }: FileBubbleProps) {
  const t = useRowT();
  return (
    <div className="flex w-64 flex-col gap-2 rounded-lg border border-slate-200 bg-white p-3" data-testid="message-list-file">
      <button type="button" className="flex items-center gap-3 text-left" onClick={onOpen} disabled={!!upload}>
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded bg-sky-100 text-[10px] font-semibold text-sky-700">
          {fileTypeLabel(fileName, mimeType)}
        </span>
        <span className="min-w-0">
          <span className="block truncate text-sm text-slate-800" title={fileName}>
            {shortFileName(fileName, t('messageList.file.unnamed'))}
          </span>
          <span className="block text-xs text-slate-400">{fileSizeText(fileSizeBytes, t('messageList.file.unknownSize'))}</span>
        </span>
      </button>
      {upload ? (
        <div className="flex items-center justify-between text-xs text-slate-500">
          <span>
            {t('messageList.file.uploading')} {Math.round(upload.progress)}%
          </span>
          {upload.onCancel && (
            <button type="button" className="text-rose-500 hover:underline" onClick={upload.onCancel}>
              {t('messageList.file.cancelUpload')}
            </button>
          )}
        </div>
      ) : (
        downloadKey && <DownloadState downloadKey={downloadKey} />
      )}
    </div>
  );
}
