// Ending a customer's service: a reminder to come back, the customer's labels and a note. Label limits
// are checked before a label is selected, so a label that cannot be bound is never sent.
import { X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { TagDrawer } from '@/workspace/labels/TagDrawer';
import { TagInput } from '@/workspace/labels/TagInput';
import { ActionDialog, dialogButton } from '../actions/ActionDialog';
import { ReminderPicker } from '../actions/ReminderPicker';
import type { EndServiceRequest } from '../message-actions';
import type { EndServiceSeed } from './service-data';
import {
  capCodePoints, checkLabelToAdd, endServiceRequest, END_SERVICE_TEXT_MAX, LABELS_PER_SERVICE_NUMBER, CUSTOMERS_PER_LABEL, LOCAL_LABEL_PREFIX,
  type EndServiceLabel,
} from './service-rules';
import { cn } from '@/ui/cn';

export interface EndServiceDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  roomId: string;
  contactId?: string;
  serviceNumberId?: string;
  loadSeed(): Promise<EndServiceSeed>;
  counts: { usage(labelId: string): Promise<number>; labels(): Promise<number> };
  endService(request: EndServiceRequest): Promise<void>;
}

export function EndServiceDialog({ open, onOpenChange, roomId, contactId, serviceNumberId, loadSeed, counts, endService }: EndServiceDialogProps) {
  const { t } = useTranslation('chat');
  const [seed, setSeed] = useState<EndServiceSeed>({ catalogue: [], customerLabels: [], note: '' });
  const [catalogue, setCatalogue] = useState<EndServiceLabel[]>([]);
  const [selected, setSelected] = useState<string[]>([]);
  const [reminderText, setReminderText] = useState('');
  const [reminderTime, setReminderTime] = useState<Date | null>(null);
  const [note, setNote] = useState('');
  const [drawer, setDrawer] = useState(false);
  const [busy, setBusy] = useState(false);

  const reset = (loaded: EndServiceSeed) => {
    setSeed(loaded);
    setCatalogue(loaded.catalogue);
    setSelected(loaded.customerLabels);
    setNote(loaded.note);
    setReminderText('');
    setReminderTime(null);
  };

  useEffect(() => {
    if (!open) return;
    let live = true;
    loadSeed().then((loaded) => live && reset(loaded), (error: unknown) => console.warn('[ChatService] error load end-service labels', error));
    return () => {
      live = false;
    };
  }, [open, loadSeed]);

  const addLabel = async (raw: string) => {
    const name = raw.trim();
    if (!name || selected.includes(name)) return;
    const refusal = await checkLabelToAdd(name, catalogue, seed.customerLabels, counts);
    if (refusal?.kind === 'usage') {
      window.alert(t('serviceBar.labelUsageLimit', { name, limit: CUSTOMERS_PER_LABEL }));
      return;
    }
    if (refusal?.kind === 'tenant') {
      window.alert(t('serviceBar.labelTenantLimit', { limit: LABELS_PER_SERVICE_NUMBER }));
      return;
    }
    if (!catalogue.some((l) => l.name === name)) setCatalogue((c) => [...c, { id: `${LOCAL_LABEL_PREFIX}${name}`, name, local: true }]);
    setSelected((s) => [...s, name]);
  };

  const addLabels = async (names: string[]) => {
    for (const name of names) await addLabel(name);
  };

  const confirm = async () => {
    setBusy(true);
    try {
      await endService(endServiceRequest({
        roomId, contactId, serviceNumberId, note, reminderText, reminderTime, oldLabels: seed.customerLabels, selectedLabels: selected, catalogue,
      }));
      toast.success(t('serviceBar.serviceEnded'));
      reset(seed);
      onOpenChange(false);
    } catch (error) {
      toast.error((error instanceof Error && error.message) || t('serviceBar.endServiceFailed'));
    } finally {
      setBusy(false);
    }
  };

  const field = 'w-full rounded-md border border-slate-200 px-3 py-2 text-sm outline-none focus:border-indigo-400';
  return (
    <>
      <ActionDialog
        open={open}
        onOpenChange={(next) => !busy && onOpenChange(next)}
        title={t('dialogs.endService.title')}
        description={t('dialogs.endService.description')}
        testId="end-service-dialog"
        className="w-[34rem] overflow-y-auto"
        footer={
          <>
            <button type="button" className={dialogButton()} disabled={busy} onClick={() => onOpenChange(false)}>{t('dialogs.actions.cancel')}</button>
            <button type="button" className={dialogButton(true)} disabled={busy} onClick={() => void confirm()} data-testid="end-service-confirm">{t('dialogs.endService.confirm')}</button>
          </>
        }
      >
        <label className="space-y-1 text-sm">
          <span>{t('dialogs.endService.reminder')}</span>
          <textarea className={cn(field, 'h-20')} placeholder={t('dialogs.endService.reminderPlaceholder')} value={reminderText}
            onChange={(e) => setReminderText(capCodePoints(e.target.value, END_SERVICE_TEXT_MAX))} data-testid="end-service-reminder" />
        </label>
        <ReminderPicker value={reminderTime} onChange={setReminderTime} />
        <div className="space-y-2 text-sm">
          <p className="font-medium">{t('dialogs.endService.tagsAndNotes')}</p>
          <p>{t('dialogs.endService.tags')}</p>
          <div className="flex flex-wrap gap-1" data-testid="end-service-tags">
            {selected.length === 0 && <span className="text-slate-400">{t('dialogs.endService.noTags')}</span>}
            {selected.map((name) => (
              <span key={name} className="flex items-center gap-1 rounded-full px-2 py-0.5 text-xs text-white" style={{ backgroundColor: catalogue.find((l) => l.name === name)?.color ?? '#475569' }}>
                {name}
                <button type="button" aria-label={t('dialogs.endService.removeTag', { tag: name })} title={t('dialogs.endService.removeTag', { tag: name })} onClick={() => setSelected((s) => s.filter((n) => n !== name))}>
                  <X className="size-3" />
                </button>
              </span>
            ))}
          </div>
          <TagInput allTags={catalogue} selectedTags={selected} onTagAdd={(name) => void addLabel(name)} onBrowseClick={() => setDrawer(true)} placeholder={t('dialogs.endService.tagPlaceholder')} />
        </div>
        <label className="space-y-1 text-sm">
          <span>{t('dialogs.endService.note')}</span>
          <textarea className={cn(field, 'h-20')} placeholder={t('dialogs.endService.notePlaceholder')} value={note}
            onChange={(e) => setNote(capCodePoints(e.target.value, END_SERVICE_TEXT_MAX))} data-testid="end-service-note" />
        </label>
      </ActionDialog>
      <TagDrawer open={drawer} onOpenChange={setDrawer} allTags={catalogue} selectedTags={selected} onConfirm={addLabels} />
    </>
  );
}
