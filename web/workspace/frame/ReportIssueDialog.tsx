// "回報問題": a title, a category, a description and files; the desktop log goes with them. A refusal
// stays in the dialog as a toast; closing forgets what was typed.
import { X } from 'lucide-react';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { appRuntime } from '@/boot/runtime';
import { dataClient } from '@/data/data-client';
import { buttonVariants } from '@/ui/button';
import { DialogButtons, FrameDialog } from './FrameDialog';
import { ISSUE_CATEGORIES, logAttachment, type IssueCategory } from './issue-report';

async function collectLog(): Promise<File | null> {
  try {
    return logAttachment(await appRuntime.collectLogSnapshot(), new Date());
  } catch (error) {
    console.warn('[AppShell] collect log snapshot failed', error);
    return null;
  }
}

const field = 'w-full rounded-md border border-slate-300 px-3 py-2 text-sm';
const label = 'mb-1 block text-sm font-medium text-slate-700';

export function ReportIssueDialog({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const { t } = useTranslation('layout');
  const [title, setTitle] = useState('');
  const [category, setCategory] = useState<IssueCategory>('other');
  const [explain, setExplain] = useState('');
  const [files, setFiles] = useState<File[]>([]);
  const [sending, setSending] = useState(false);
  const picker = useRef<HTMLInputElement>(null);

  const change = (next: boolean) => {
    if (sending) return;
    if (!next) {
      setTitle('');
      setCategory('other');
      setExplain('');
      setFiles([]);
    }
    onOpenChange(next);
  };

  const send = async () => {
    if (!title.trim()) return void toast.error(t('reportIssue.errors.titleRequired'));
    if (!explain.trim()) return void toast.error(t('reportIssue.errors.descriptionRequired'));
    setSending(true);
    try {
      const log = await collectLog();
      await dataClient.auth.reportIssue({ title, category, explain, attachments: log ? [...files, log] : files });
      toast.success(t('reportIssue.success'));
      setSending(false);
      change(false);
    } catch (error) {
      setSending(false);
      toast.error((error instanceof Error && error.message) || t('reportIssue.errors.failed'));
    }
  };

  return (
    <FrameDialog open={open} onOpenChange={change} title={t('reportIssue.title')} description={t('reportIssue.description')} testId="report-issue-dialog">
      <div className="flex flex-col gap-3">
        <div>
          <label className={label} htmlFor="report-issue-title">{t('reportIssue.fields.title')}</label>
          <input id="report-issue-title" className={field} value={title} placeholder={t('reportIssue.fields.titlePlaceholder')} onChange={(e) => setTitle(e.target.value)} data-testid="report-issue-title" />
        </div>
        <div>
          <label className={label} htmlFor="report-issue-category">{t('reportIssue.fields.category')}</label>
          <select id="report-issue-category" className={field} value={category} onChange={(e) => setCategory(e.target.value as IssueCategory)} data-testid="report-issue-category">
            {ISSUE_CATEGORIES.map((value) => (
              <option key={value} value={value}>
                {t(`reportIssue.categories.${value}`)}
              </option>
            ))}
          </select>
        </div>
        <div>
          <label className={label} htmlFor="report-issue-description">{t('reportIssue.fields.description')}</label>
          <textarea id="report-issue-description" rows={4} className={field} value={explain} placeholder={t('reportIssue.fields.descriptionPlaceholder')} onChange={(e) => setExplain(e.target.value)} data-testid="report-issue-description" />
        </div>
        <div>
          <span className={label}>{t('reportIssue.fields.attachments')}</span>
          <input
            ref={picker}
            type="file"
            multiple
            className="hidden"
            onChange={(e) => {
              const chosen = [...(e.target.files ?? [])];
              setFiles((current) => [...current, ...chosen]);
              e.target.value = '';
            }}
            data-testid="report-issue-files"
          />
          <button type="button" className={buttonVariants({ variant: 'outline', size: 'sm' })} onClick={() => picker.current?.click()}>
            {t('reportIssue.chooseFiles')}
          </button>
          <ul className="mt-2 flex flex-col gap-1">
            {files.map((file, index) => (
              <li key={`${file.name}-${index}`} className="flex items-center gap-2 text-sm text-slate-700">
                <span className="min-w-0 flex-1 truncate">{file.name}</span>
                <button
                  type="button"
                  aria-label={t('reportIssue.removeAttachment', { name: file.name })}
                  onClick={() => setFiles((current) => current.filter((_, i) => i !== index))}
                >
                  <X size={14} />
                </button>
              </li>
            ))}
          </ul>
        </div>
      </div>
      <DialogButtons>
        <button type="button" disabled={sending} className={buttonVariants({ variant: 'outline' })} onClick={() => change(false)}>
          {t('reportIssue.cancel')}
        </button>
        <button type="button" disabled={sending} className={buttonVariants({ className: 'bg-sky-600 text-white' })} onClick={() => void send()} data-testid="report-issue-submit">
          {sending ? t('reportIssue.submitting') : t('reportIssue.submit')}
        </button>
      </DialogButtons>
    </FrameDialog>
  );
}
