// The knowledge files tab: the upload area (a file chooser, or a file dropped on it), the file being sent with its progress and a
// cancel button, the file being processed, and the stored files with download and delete.
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Download, Trash2, X } from 'lucide-react';
import type { RobotAssets } from '@/data/backend-api/tenant';
import { PendingEntry } from './KnowledgeEntry';
import { KNOWLEDGE_FILE_ACCEPT, shownProgress, sizeText, type Pending } from './knowledge-rules';

export interface Sending {
  name: string;
  size: number;
  percent: number;
}

interface Props {
  files: RobotAssets['files'];
  sending: Sending | null;
  pending: Pending | undefined;
  locked: boolean;
  processingLabel: string;
  onChoose(file: File): void;
  onCancel(): void;
  onDownload(file: RobotAssets['files'][number]): void;
  onDelete(name: string): void;
}

export function KnowledgeFiles({ files, sending, pending, locked, processingLabel, onChoose, onCancel, onDownload, onDelete }: Props) {
  const { t } = useTranslation('tenant');
  const p = (key: string, values?: Record<string, unknown>) => t(`robotSettingsPanel.${key}`, values);
  const chooser = useRef<HTMLInputElement>(null);
  const busy = locked || !!sending || !!pending;
  return (
    <div className="grid gap-2">
      <label className={`grid cursor-pointer place-items-center gap-1 rounded-md border border-dashed px-3 py-4 text-center text-sm text-slate-600 ${busy ? 'pointer-events-none opacity-50' : 'hover:bg-slate-50'}`} data-testid="knowledge-file-area"
        onDragOver={(e) => e.preventDefault()}
        onDrop={(e) => {
          e.preventDefault();
          const file = e.dataTransfer.files[0];
          if (file && !busy) onChoose(file);
        }}>
        <span>{p('files.uploadTitle')}</span>
        <span className="text-xs text-slate-500">{p('files.uploadHint')}</span>
        <span className="text-xs text-slate-500">{p('files.uploadLimit')}</span>
        <input ref={chooser} type="file" className="sr-only" accept={KNOWLEDGE_FILE_ACCEPT} disabled={busy} aria-label={p('accessibility.uploadFile')} data-testid="knowledge-file-input"
          onChange={(e) => {
            const file = e.target.files?.[0];
            // Reset at once so the same file can be chosen again after a refusal or a cancel.
            if (chooser.current) chooser.current.value = '';
            if (file) onChoose(file);
          }} />
      </label>
      <ul className="grid gap-2">
        {files.filter((f) => pending?.value !== f.name).map((file) => (
          <li key={file.name} className="flex items-center justify-between gap-2 rounded-md border px-3 py-2 text-sm" data-testid="knowledge-file">
            <span className="min-w-0 break-all">
              <span data-testid="knowledge-file-name">{file.name}</span>
              <span className="block text-xs text-slate-500">{sizeText(file.size)}</span>
            </span>
            <span className="flex gap-2">
              <button type="button" className="text-slate-400 hover:text-sky-600 disabled:opacity-40" aria-label={p('accessibility.downloadFile', { name: file.name })} disabled={locked} onClick={() => onDownload(file)} data-testid="knowledge-file-download">
                <Download className="h-4 w-4" />
              </button>
              <button type="button" className="text-slate-400 hover:text-red-600 disabled:opacity-40" aria-label={p('accessibility.deleteFile', { name: file.name })} disabled={locked} onClick={() => onDelete(file.name)} data-testid="knowledge-file-delete">
                <Trash2 className="h-4 w-4" />
              </button>
            </span>
          </li>
        ))}
        {sending ? (
          <li className="grid gap-1 rounded-md border border-dashed px-3 py-2 text-sm" data-testid="knowledge-file-sending">
            <span className="break-all">{sending.name} <span className="text-xs text-slate-500">{sizeText(sending.size)}</span></span>
            <div className="flex items-center gap-2">
              <div className="h-2 flex-1 overflow-hidden rounded bg-slate-100" role="progressbar" aria-label={p('accessibility.fileUploadProgress', { name: sending.name })} aria-valuemin={0} aria-valuemax={100} aria-valuenow={shownProgress(sending.percent)}>
                <div className="h-full bg-sky-500" style={{ width: `${shownProgress(sending.percent)}%` }} />
              </div>
              <span className="text-xs text-slate-500" data-testid="knowledge-file-sending-percent">{shownProgress(sending.percent)}%</span>
              <button type="button" className="text-slate-400 hover:text-red-600" aria-label={t('chat:messageList.file.cancelUpload')} onClick={onCancel} data-testid="knowledge-file-cancel">
                <X className="h-4 w-4" />
              </button>
            </div>
          </li>
        ) : null}
        {pending ? <PendingEntry pending={pending} detail={pending.size !== undefined ? sizeText(pending.size) : undefined} progressLabel={p('accessibility.fileUploadProgress', { name: pending.value })} stateLabel={processingLabel} /> : null}
      </ul>
    </div>
  );
}
