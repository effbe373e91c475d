// "群發": the service number's broadcasts with their delivery figures; a broadcast's details; and the form
// that creates or edits one. A new broadcast is confirmed before it is sent; deleting asks first too.
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { ConfirmDialog } from '@/workspace/search/ConfirmDialog';
import type { InboundReasonInput } from '@/data/backend-api/tenant';
import type { AdminPageProps } from '../admin-page-props';
import { failureText } from '../admin-calls';
import { accountKeyOf, heldAnswer, holdAnswer } from '../held-answers';
import { PageHeader } from './PageHeader';
import { BroadcastCard } from './broadcast/BroadcastCard';
import { BroadcastDetail } from './broadcast/BroadcastDetail';
import { BroadcastForm } from './broadcast/BroadcastForm';
import { broadcastData } from './broadcast/broadcast-data';
import { draftOf, emptyDraft, estimateAudience, payloadOf, saveProblemOf, sendTimeText, VIP_PSEUDO_ID, type BroadcastDraft, type BroadcastRecord, type TargetLabel } from './broadcast/broadcast-rules';
import type { EntryReasonChoice } from './broadcast/MessageEditor';
import { MAX_TEMPLATE_IMAGE_BYTES, templateImageProblem, type Attachment, type MessageDraft } from './broadcast/message-rules';

/** The message's pictures and files still to upload: which attachment, as what, and the error text of a failure. */
const UPLOADS = [
  ['image', 'Image', 'imageUploadFailed'],
  ['file', 'File', 'fileUploadFailed'],
  ['templateImage', 'Image', 'templateImageUploadFailed'],
] as const;

type View = { kind: 'list' } | { kind: 'detail'; id: string } | { kind: 'form'; draft: BroadcastDraft };
type Pending = { kind: 'delete'; broadcast: BroadcastRecord } | { kind: 'submit' } | null;

export function BroadcastTab({ team }: AdminPageProps) {
  const { t } = useTranslation('tenant');
  const serviceNumberId = (team.serviceNumberId || team.officialServiceNumberId).trim();
  // The last list and labels read by this account show at once while the page reads them again.
  const listKey = accountKeyOf(team, 'broadcasts', serviceNumberId);
  const labelsKey = accountKeyOf(team, 'broadcast-labels', team.tenantId);
  const [broadcasts, setBroadcasts] = useState<BroadcastRecord[] | null>(() => heldAnswer<BroadcastRecord[]>(listKey) ?? null);
  const [labels, setLabels] = useState<TargetLabel[]>(() => heldAnswer<TargetLabel[]>(labelsKey) ?? []);
  const [view, setView] = useState<View>({ kind: 'list' });
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const [pending, setPending] = useState<Pending>(null);
  const [uploading, setUploading] = useState<ReadonlySet<string>>(new Set());
  const [entryReasons, setEntryReasons] = useState<EntryReasonChoice[] | null>(null);

  // The entry reasons a template button can trigger are read once, when a form first opens.
  const formOpen = view.kind === 'form';
  useEffect(() => {
    if (!formOpen || entryReasons) return;
    broadcastData.entryReasons().then(setEntryReasons, (failure: unknown) => {
      setEntryReasons([]);
      setError(failureText(failure, t('broadcastTab.error.loadInboundReasonsFailed')));
    });
  }, [formOpen, entryReasons, t]);

  /** A new entry reason goes first in the list the buttons choose from. */
  const createReason = async (input: InboundReasonInput): Promise<EntryReasonChoice | null> => {
    try {
      const made = await broadcastData.createEntryReason(input);
      setEntryReasons((list) => [made, ...(list ?? []).filter((r) => r.id !== made.id)]);
      return made;
    } catch (failure) {
      setError(failureText(failure, t('broadcastTab.error.saveInboundReasonFailed')));
      return null;
    }
  };

  const checkTemplateImage = async (file: File) => {
    const problem = templateImageProblem(file.size, file.size > MAX_TEMPLATE_IMAGE_BYTES ? null : await broadcastData.measure(file));
    return problem ? t(`broadcastTab.template.${problem}`) : null;
  };

  /** Uploads every chosen picture and file not yet on the backend, all at once; the messages come back with their addresses. */
  const uploadAll = async (messages: MessageDraft[]): Promise<MessageDraft[]> => {
    const waiting = messages.filter((m) => UPLOADS.some(([key]) => m[key].rawFile && !m[key].fileId));
    setUploading(new Set(waiting.map((m) => m.id)));
    try {
      return await Promise.all(messages.map(async (m) => {
        let next = m;
        for (const [key, type, failed] of UPLOADS) {
          const chosen = m[key];
          if (!chosen.rawFile || chosen.fileId) continue;
          if (type === 'Image' && chosen.rawFile instanceof File) await broadcastData.measure(chosen.rawFile);
          const sent = await broadcastData.upload(chosen.rawFile, type).catch((failure: unknown) => {
            throw new Error(failureText(failure, t(`broadcastTab.error.${failed}`)));
          });
          const kept: Attachment = { fileId: sent.fileId ?? '', url: sent.fileUrl, previewUrl: sent.fileUrl, name: sent.fileName ?? chosen.name, size: sent.fileSize ?? chosen.size, mimeType: sent.mimeType ?? chosen.mimeType, rawFile: null };
          next = { ...next, [key]: kept };
        }
        return next;
      }));
    } finally {
      setUploading(new Set());
    }
  };

  const load = useCallback(async () => {
    setRefreshing(true);
    try {
      // The list shows as soon as it is read; the labels (a larger read) fill in the label names when they come.
      const targetsRead = broadcastData.labels(team.tenantId);
      targetsRead.catch(() => undefined);
      const list = await broadcastData.list(serviceNumberId);
      holdAnswer(listKey, list);
      setBroadcasts(list);
      const targets = await targetsRead;
      holdAnswer(labelsKey, targets);
      setLabels(targets);
      // A draft that chose the VIP audience before its label was known gets the real label.
      const vip = targets.find((l) => l.name === 'VIP');
      if (vip) setView((v) => (v.kind === 'form' ? { ...v, draft: { ...v.draft, labelIds: v.draft.labelIds.map((id) => (id === VIP_PSEUDO_ID ? vip.id : id)) } } : v));
    } catch (failure) {
      setBroadcasts([]);
      setLabels([]);
      setError(failureText(failure, t('broadcastTab.error.loadFailed')));
    } finally {
      setRefreshing(false);
    }
  }, [serviceNumberId, team.tenantId, listKey, labelsKey, t]);
  useEffect(() => {
    void load();
  }, [load]);

  const namesOf = (ids: string[]) => ids.map((id) => labels.find((l) => l.id === id)?.name ?? id);
  const estimateOf = (b: BroadcastRecord) => estimateAudience(labels, b.labelIds, b.matchLogic);
  const replace = (fresh: BroadcastRecord) => setBroadcasts((list) => (list ?? []).map((b) => (b.id === fresh.id ? fresh : b)));

  const open = async (id: string, edit: boolean) => {
    setError('');
    try {
      const fresh = await broadcastData.get(id, serviceNumberId);
      if (!fresh) throw new Error('');
      replace(fresh);
      setView(edit ? { kind: 'form', draft: draftOf(fresh, Date.now()) } : { kind: 'detail', id });
    } catch (failure) {
      setError(failureText(failure, t('broadcastTab.error.loadDetailFailed')));
    }
  };

  const save = async () => {
    if (view.kind !== 'form') return;
    const problem = saveProblemOf(view.draft, Date.now());
    if (problem) return setError(t(`broadcastTab.error.${problem}`));
    setError('');
    if (!view.draft.id && pending?.kind !== 'submit') return setPending({ kind: 'submit' });
    setBusy(true);
    try {
      const messages = await uploadAll(view.draft.messages);
      setView((v) => (v.kind === 'form' ? { ...v, draft: { ...v.draft, messages } } : v));
      const payload = payloadOf({ ...view.draft, messages }, serviceNumberId);
      if (payload.id) {
        await broadcastData.update(payload);
        const fresh = await broadcastData.get(payload.id, serviceNumberId);
        if (fresh) replace(fresh);
      } else {
        await broadcastData.create(payload);
        setBroadcasts(await broadcastData.list(serviceNumberId));
      }
      setView({ kind: 'list' });
    } catch (failure) {
      setError(failureText(failure, t('broadcastTab.error.saveFailed')));
    } finally {
      setBusy(false);
    }
  };

  const confirm = async () => {
    if (pending?.kind === 'submit') return save();
    if (pending?.kind !== 'delete') return;
    try {
      if (!(await broadcastData.remove(pending.broadcast.id))) throw new Error('');
      setBroadcasts((list) => (list ?? []).filter((b) => b.id !== pending.broadcast.id));
      setView({ kind: 'list' });
    } catch (failure) {
      setError(failureText(failure, t('broadcastTab.error.deleteFailed')));
    }
  };

  const panel = view.kind === 'form' ? (view.draft.id ? 'edit' : 'create') : view.kind;
  const shown = view.kind === 'detail' ? broadcasts?.find((b) => b.id === view.id) : undefined;
  const draft = view.kind === 'form' ? view.draft : null;
  const scheduled = draft?.sendMode === 'scheduled';
  const submitDescription = draft
    ? [t('broadcastTab.dialog.submit.description'), `${t('broadcastTab.dialog.submit.targetLabel')}: ${namesOf(draft.labelIds).join('、')}`,
      t('broadcastTab.dialog.submit.recipientValue', { count: estimateAudience(labels, draft.labelIds, draft.matchLogic) }),
      scheduled ? sendTimeText(new Date(draft.scheduledAt).getTime()) : t('broadcastTab.sendTime.immediate')].join('\n')
    : '';

  return (
    <div className="tenant-broadcast-tab space-y-4 p-4" data-testid="broadcast-tab">
      {view.kind === 'list' ? (
        <PageHeader eyebrow={t('broadcastTab.hero.eyebrow')} title={t('broadcastTab.hero.title')} description={t('broadcastTab.hero.subtitle')}>
          <button type="button" className={buttonVariants({ size: 'sm' })} aria-label={t('broadcastTab.actions.createAria')} onClick={() => { setError(''); setView({ kind: 'form', draft: emptyDraft() }); }} data-testid="broadcast-create">
            {t('broadcastTab.actions.create')}
          </button>
        </PageHeader>
      ) : null}
      <section className="space-y-3 rounded-lg border p-4">
        <PageHeader eyebrow={t(`broadcastTab.panel.eyebrow.${panel}`)} title={t(`broadcastTab.panel.title.${panel}`)}
          description={t(view.kind === 'form' ? 'broadcastTab.panel.subtitle.form' : `broadcastTab.panel.subtitle.${view.kind}`)}>
          {view.kind === 'list' ? (
            <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={refreshing} onClick={() => void load()} data-testid="broadcast-refresh">
              {t(refreshing ? 'broadcastTab.actions.refreshingList' : 'broadcastTab.actions.refreshList')}
            </button>
          ) : view.kind === 'detail' ? (
            <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={() => setView({ kind: 'list' })} data-testid="broadcast-back">{t('broadcastTab.actions.backToList')}</button>
          ) : null}
        </PageHeader>
        {error ? <p className="text-sm text-red-600" role="alert" data-testid="broadcast-error">{error}</p> : null}
        {view.kind === 'list' ? (
          broadcasts === null ? <p className="text-sm text-slate-500" data-testid="broadcast-loading">{t('broadcastTab.empty.loading')}</p>
          : broadcasts.length === 0 ? <p className="text-sm text-slate-500" data-testid="broadcast-empty">{t('broadcastTab.empty.noTasks')}</p>
          : broadcasts.map((b) => (
            <BroadcastCard key={b.id} broadcast={b} estimate={estimateOf(b)} labelNames={namesOf(b.labelIds)} now={Date.now()}
              onView={() => void open(b.id, false)} onEdit={() => void open(b.id, true)} onDelete={() => setPending({ kind: 'delete', broadcast: b })} />
          ))
        ) : view.kind === 'detail' ? (
          shown ? <BroadcastDetail broadcast={shown} estimate={estimateOf(shown)} labelNames={namesOf(shown.labelIds)} /> : <p className="text-sm text-slate-500">{t('broadcastTab.empty.notFound')}</p>
        ) : (
          <BroadcastForm draft={view.draft} labels={labels} labelsLoading={refreshing} busy={busy} uploading={uploading} entryReasons={entryReasons ?? []} onCreateReason={createReason} checkTemplateImage={checkTemplateImage} onProblem={setError}
            onChange={(d) => setView({ kind: 'form', draft: d })} onSave={() => void save()} onCancel={() => setView({ kind: 'list' })} />
        )}
      </section>
      <ConfirmDialog
        open={!!pending}
        onOpenChange={(isOpen) => !isOpen && setPending(null)}
        title={pending?.kind === 'delete' ? t('broadcastTab.dialog.delete.title') : t(scheduled ? 'broadcastTab.dialog.submit.titleScheduled' : 'broadcastTab.dialog.submit.titleImmediate')}
        description={pending?.kind === 'delete' ? t('broadcastTab.dialog.delete.description') : submitDescription}
        cancelLabel={t('broadcastTab.actions.cancel')}
        confirmLabel={pending?.kind === 'delete' ? t('broadcastTab.dialog.delete.confirm') : t(scheduled ? 'broadcastTab.dialog.submit.confirmScheduled' : 'broadcastTab.dialog.submit.confirmImmediate')}
        busyLabel={t('broadcastTab.actions.done')}
        onConfirm={confirm}
      />
    </div>
  );
}
