// "標籤管理": the service number's customer labels as a cloud, a form to create or change a label, and the
// customers of the selected label (open their chat, or take the label off them). Limits and duplicates are
// checked before any request; after every change the labels are read again.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { ConfirmDialog } from '@/workspace/search/ConfirmDialog';
import { navigationTarget } from '@/workspace/frame/routes';
import { useOptionalNavigate } from '@/workspace/frame/use-optional-navigate';
import { TAG_NAME_MAX_LENGTH } from '@/workspace/labels/label-rules';
import type { AdminPageProps } from '../admin-page-props';
import { failureText } from '../admin-calls';
import { TagCloud } from './tags/TagCloud';
import { TagCustomers } from './tags/TagCustomers';
import { TagForm } from './tags/TagForm';
import { DEFAULT_COLOUR, LABEL_LIMIT, displayNameOf, nextSelection, tagProblem, type AdminTag, type TagCustomer } from './tags/tag-rules';
import { tagsData, type TagFields } from './tags/tags-data';

type FormState = { mode: 'create' | 'edit'; fields: TagFields } | null;
type Pending = { kind: 'remove'; customer: TagCustomer } | { kind: 'delete' } | null;

export function TagsTab({ team }: AdminPageProps) {
  const { t } = useTranslation('tenant');
  const navigate = useOptionalNavigate();
  const [tags, setTags] = useState<AdminTag[] | null>(null);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [form, setForm] = useState<FormState>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [pending, setPending] = useState<Pending>(null);
  const [removingId, setRemovingId] = useState<string | null>(null);

  const selection = useRef<string | null>(null);
  selection.current = selectedId;
  // Only the latest reading shows: one begun after a change wins over an opening's slower one.
  const readings = useRef(0);
  const load = useCallback(
    async (wanted?: string | null, { storedFirst = false } = {}) => {
      const reading = ++readings.current;
      // A label the user chose while the list was being read wins over the one the change asked for.
      const chosenBefore = selection.current;
      const show = (list: AdminTag[]) => {
        if (reading !== readings.current) return;
        setTags(list);
        setSelectedId((current) => nextSelection(list, current, current === chosenBefore ? wanted : null));
      };
      // Opening shows the labels stored on this device at once; the backend's changes follow. With none stored
      // yet the page waits for the backend rather than claim the team has no labels.
      if (storedFirst) {
        const stored = await tagsData.stored(team.tenantId).catch(() => []);
        if (stored.length) show(stored);
      }
      try {
        show(await tagsData.list(team.tenantId));
      } catch (failure) {
        if (reading !== readings.current) return;
        setTags((current) => current ?? []);
        setError(failureText(failure, t('tagsTab.error.loadFailed')));
      }
    },
    [team.tenantId, t],
  );
  useEffect(() => {
    void load(undefined, { storedFirst: true });
  }, [load]);

  if (tags === null) return <div className="h-40 animate-pulse rounded-lg bg-slate-100 p-4" data-testid="tags-tab-loading" />;

  const selected = tags.find((tag) => tag.id === selectedId);
  const serviceNumberId = selected?.serviceNumberId || tags[0]?.serviceNumberId || team.serviceNumberId;
  const scope = { tenantId: team.tenantId, serviceNumberId };
  const problemText = (problem: NonNullable<ReturnType<typeof tagProblem>>) => t(`tagsTab.error.${problem}`, { count: problem === 'nameTooLong' ? TAG_NAME_MAX_LENGTH : LABEL_LIMIT });

  const save = async () => {
    if (!form) return;
    setError('');
    const editing = form.mode === 'edit' ? selected : undefined;
    if (form.mode === 'edit' && !editing) return setError(t('tagsTab.error.updateFailed'));
    const problem = tagProblem(tags, form.fields.name, serviceNumberId, editing?.id);
    if (problem) return setError(problemText(problem));
    const fields = { ...form.fields, name: form.fields.name.trim(), description: form.fields.description.trim() };
    const fallback = t(editing ? 'tagsTab.error.updateFailed' : 'tagsTab.error.createFailed');
    setBusy(true);
    try {
      const answer = editing ? await tagsData.update(editing.id, fields, scope) : await tagsData.create(fields, scope);
      if (!answer?.id) throw new Error(fallback);
      setForm(null);
      await load(answer.id);
    } catch (failure) {
      setError(failureText(failure, fallback));
    } finally {
      setBusy(false);
    }
  };

  const confirmPending = async () => {
    if (!pending || !selected) return;
    setError('');
    const removing = pending.kind === 'remove' ? pending.customer : null;
    const fallback = t(removing ? 'tagsTab.error.removeFailed' : 'tagsTab.error.deleteFailed');
    setRemovingId(removing?.id ?? null);
    try {
      const done = removing ? await tagsData.removeCustomer(removing.id, selected.id, scope) : await tagsData.remove(selected.id, scope);
      if (!done) throw new Error(fallback);
      await load(removing ? selected.id : null);
    } catch (failure) {
      setError(failureText(failure, fallback));
    } finally {
      setRemovingId(null);
    }
  };

  const openChat = async (customer: TagCustomer, expandPanel: boolean) => {
    setError('');
    const name = displayNameOf(customer);
    if (!serviceNumberId) return setError(t('tagsTab.error.serviceNumberMissingForChat', { name }));
    const roomId = await tagsData.resolveRoom(customer.id, customer.roomId ?? undefined, serviceNumberId).catch(() => null);
    if (!roomId) return setError(t('tagsTab.error.chatNotFound', { name }));
    void navigate?.(navigationTarget('messages', { chatRoomId: roomId, expandPanel: expandPanel ? '1' : null }));
  };

  const startForm = (mode: 'create' | 'edit') => {
    setError('');
    if (form?.mode === mode) return setForm(null);
    if (mode === 'edit' && selected) setForm({ mode, fields: { name: selected.name, description: selected.description ?? '', color: selected.color || DEFAULT_COLOUR } });
    else if (mode === 'create') setForm({ mode, fields: { name: '', description: '', color: DEFAULT_COLOUR } });
  };

  const confirmText =
    pending?.kind === 'remove'
      ? selected
        ? t('tagsTab.dialog.removeDescription', { customerName: displayNameOf(pending.customer), tagName: selected.name })
        : t('tagsTab.dialog.removeFallbackDescription')
      : selected
        ? t('tagsTab.dialog.deleteDescription', { tagName: selected.name })
        : t('tagsTab.dialog.deleteFallbackDescription');

  return (
    <div className="tenant-tags-tab space-y-4 p-4" data-testid="tags-tab">
      <TagCloud tags={tags} selectedId={selectedId} onSelect={setSelectedId} />
      <section className="space-y-3 rounded-lg border p-3">
        <header className="flex flex-wrap items-center justify-between gap-2">
          <div>
            <p className="text-[11px] font-semibold tracking-wider text-sky-600">{t('tagsTab.panel.eyebrow')}</p>
            <h4 className="text-base font-semibold text-slate-900" data-testid="tags-selected-name">{selected?.name ?? t('tagsTab.panel.defaultTagName')}</h4>
          </div>
          <div className="flex gap-2">
            <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={!selected} onClick={() => startForm('edit')} data-testid="tags-edit">
              {t('tagsTab.actions.edit')}
            </button>
            <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={!selected} onClick={() => setPending({ kind: 'delete' })} data-testid="tags-delete">
              {t('tagsTab.actions.delete')}
            </button>
            <button type="button" className={buttonVariants({ size: 'sm' })} onClick={() => startForm('create')} data-testid="tags-create">
              {t('tagsTab.actions.create')}
            </button>
          </div>
        </header>
        {error ? <p className="text-sm text-red-600" role="alert" data-testid="tags-chat-open-error">{error}</p> : null}
        {form ? (
          <TagForm
            editing={form.mode === 'edit'}
            fields={form.fields}
            busy={busy}
            onChange={(fields) => {
              setError('');
              setForm({ ...form, fields });
            }}
            onSave={() => void save()}
            onCancel={() => setForm(null)}
          />
        ) : null}
        <TagCustomers tag={selected} removingId={removingId} onOpen={(c, expand) => void openChat(c, expand)} onRemove={(customer) => setPending({ kind: 'remove', customer })} />
      </section>
      <ConfirmDialog
        open={!!pending}
        onOpenChange={(open) => !open && setPending(null)}
        title={t(pending?.kind === 'remove' ? 'tagsTab.dialog.removeTitle' : 'tagsTab.dialog.deleteTitle')}
        description={confirmText}
        cancelLabel={t('tagsTab.actions.cancel')}
        confirmLabel={t(pending?.kind === 'remove' ? 'tagsTab.dialog.confirmRemove' : 'tagsTab.dialog.confirmDelete')}
        busyLabel={t('tagsTab.dialog.confirmRemove')}
        onConfirm={confirmPending}
      />
    </div>
  );
}
