// The broadcast form: name, remark and channel; the labels to target with the match logic and the estimated
// audience; up to five text messages with the customer variables; and when to send.
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { useState } from 'react';
import type { InboundReasonInput } from '@/data/backend-api/tenant';
import { MAX_MESSAGES, estimateAudience, localInputOf, type BroadcastDraft, type MatchLogic, type TargetLabel } from './broadcast-rules';
import { MessageCards } from './MessageCards';
import { MessageEditor, type EntryReasonChoice } from './MessageEditor';
import { cardOf, labelsMatching, newMessage, type MessageCard } from './message-rules';

const CHANNEL_OPTIONS = [['Preset', 'preset'], ['Line', 'line'], ['Facebook', 'facebook'], ['Instagram', 'instagram'], ['Brelo', 'breloFuture']] as const;
const MINUTE = 60_000;
const field = 'w-full rounded-md border px-2 py-1.5 text-sm';

export function BroadcastForm({ draft, labels, labelsLoading, busy, uploading, entryReasons, onCreateReason, checkTemplateImage, onProblem, onChange, onSave, onCancel }: {
  draft: BroadcastDraft; labels: TargetLabel[]; labelsLoading: boolean; busy: boolean; uploading: ReadonlySet<string>; entryReasons: EntryReasonChoice[];
  onCreateReason(input: InboundReasonInput): Promise<EntryReasonChoice | null>;
  checkTemplateImage(file: File): Promise<string | null>; onProblem(text: string): void;
  onChange: (draft: BroadcastDraft) => void; onSave: () => void; onCancel: () => void;
}) {
  const { t } = useTranslation('tenant');
  const [search, setSearch] = useState('');
  const set = (patch: Partial<BroadcastDraft>) => onChange({ ...draft, ...patch });
  const previewCards = draft.messages.map(cardOf).filter((c): c is MessageCard => c !== null);
  const toggle = (id: string) => set({ labelIds: draft.labelIds.includes(id) ? draft.labelIds.filter((l) => l !== id) : [...draft.labelIds, id] });
  const schedule = () => {
    const soon = Date.now() + MINUTE;
    set({ sendMode: 'scheduled', scheduledAt: draft.scheduledAt && new Date(draft.scheduledAt).getTime() > Date.now() ? draft.scheduledAt : localInputOf(soon) });
  };
  const saveLabel = draft.id ? 'broadcastTab.actions.save' : draft.sendMode === 'scheduled' ? 'broadcastTab.actions.createScheduledSubmit' : 'broadcastTab.actions.createImmediateSubmit';
  return (
    <form className="space-y-4" onSubmit={(e) => { e.preventDefault(); onSave(); }} data-testid="broadcast-form">
      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold text-slate-900">{t('broadcastTab.form.basicInfo')}</legend>
        <label className="block text-xs text-slate-600">{t('broadcastTab.form.name')}
          <input className={field} value={draft.name} placeholder={t('broadcastTab.form.namePlaceholder')} aria-label={t('broadcastTab.form.nameAria')} onChange={(e) => set({ name: e.target.value })} data-testid="broadcast-form-name" />
        </label>
        <label className="block text-xs text-slate-600">{t('broadcastTab.form.remark')}
          <input className={field} value={draft.remark} placeholder={t('broadcastTab.form.remarkPlaceholder')} onChange={(e) => set({ remark: e.target.value })} data-testid="broadcast-form-remark" />
        </label>
        <label className="block text-xs text-slate-600">{t('broadcastTab.form.channel')}
          <select className={field} value={draft.channel} onChange={(e) => set({ channel: e.target.value })} data-testid="broadcast-form-channel">
            {CHANNEL_OPTIONS.map(([value, key]) => <option key={value} value={value} disabled={value === 'Brelo'}>{t(`broadcastTab.channels.${key}`)}</option>)}
          </select>
        </label>
      </fieldset>

      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold text-slate-900">{t('broadcastTab.target.title')}</legend>
        <p className="text-xs text-slate-600">{t('broadcastTab.target.customerTags')} · {t('broadcastTab.target.selectedCount', { count: draft.labelIds.length })}</p>
        <input className={field} type="search" value={search} placeholder={t('broadcastTab.target.searchPlaceholder')} aria-label={t('broadcastTab.target.searchAria')}
          onChange={(e) => setSearch(e.target.value)} data-testid="broadcast-label-search" />
        {/* The labels may arrive after the form opens: their box keeps one height, so their filling in never
            moves the fields and buttons beneath it from under a pointer about to click them. */}
        <div className="flex h-20 flex-wrap content-start gap-1 overflow-y-auto" data-testid="broadcast-form-labels">
          {labelsMatching(labels, search).map((label) => (
            <button key={label.id} type="button" aria-pressed={draft.labelIds.includes(label.id)} onClick={() => toggle(label.id)} data-testid={`broadcast-label-${label.id}`}
              className={`rounded-full border px-2 py-0.5 text-xs ${draft.labelIds.includes(label.id) ? 'border-sky-500 bg-sky-50 text-sky-700' : 'text-slate-600'}`}>
              {label.name || t('broadcastTab.target.unnamedTag')} ({label.customerIds.length})
            </button>
          ))}
        </div>
        <p className="text-xs text-slate-400">{t(labelsLoading ? 'broadcastTab.empty.loading' : 'broadcastTab.target.loadedAll')}</p>
        <div className="flex gap-4 text-xs" role="radiogroup" aria-label={t('broadcastTab.target.matchLogicTitle')}>
          {(['OR', 'AND'] as MatchLogic[]).map((logic) => {
            const key = logic === 'OR' ? 'or' : 'and';
            return (
              <label key={logic} className="flex items-start gap-1" title={t(`broadcastTab.target.matchLogic.${key}Desc`)}>
                <input type="radio" name="broadcast-match" checked={draft.matchLogic === logic} aria-label={t(`broadcastTab.target.matchLogic.${key}Aria`)} onChange={() => set({ matchLogic: logic })} data-testid={`broadcast-match-${key}`} />
                {t(`broadcastTab.target.matchLogic.${key}Label`)}
              </label>
            );
          })}
        </div>
        <p className="text-xs font-medium text-slate-700" data-testid="broadcast-estimate">{t('broadcastTab.target.estimatedRecipients', { count: estimateAudience(labels, draft.labelIds, draft.matchLogic) })}</p>
      </fieldset>

      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold text-slate-900">{t('broadcastTab.message.sectionTitle')}</legend>
        <p className="text-xs text-slate-500">{t('broadcastTab.message.tip')}</p>
        {draft.messages.map((message, index) => (
          <MessageEditor key={message.id} message={message} index={index + 1} only={draft.messages.length === 1} uploading={uploading.has(message.id)} entryReasons={entryReasons}
            onChange={(changed) => set({ messages: draft.messages.map((m) => (m.id === changed.id ? changed : m)) })}
            onDelete={() => set({ messages: draft.messages.filter((m) => m.id !== message.id) })}
            onCreateReason={onCreateReason} checkTemplateImage={checkTemplateImage} onProblem={onProblem} />
        ))}
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={draft.messages.length >= MAX_MESSAGES}
          onClick={() => set({ messages: [...draft.messages, newMessage()] })} data-testid="broadcast-message-add">{t('broadcastTab.message.types.message')}</button>
      </fieldset>

      <section className="space-y-2 rounded-md border border-dashed p-3" data-testid="broadcast-preview">
        <h5 className="text-sm font-semibold text-slate-900">{t('broadcastTab.preview.title')}</h5>
        <p className="text-xs text-slate-500">{t('broadcastTab.preview.footnote')}</p>
        {previewCards.length ? <MessageCards cards={previewCards} testId="broadcast-preview" /> : <p className="text-xs text-slate-400">{t('broadcastTab.preview.emptyContent')}</p>}
      </section>

      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold text-slate-900">{t('broadcastTab.sendTime.title')}</legend>
        <div className="flex items-center gap-4 text-xs">
          <label className="flex items-center gap-1"><input type="radio" name="broadcast-send" checked={draft.sendMode === 'immediate'} onChange={() => set({ sendMode: 'immediate' })} data-testid="broadcast-send-immediate" />{t('broadcastTab.sendTime.immediate')}</label>
          <label className="flex items-center gap-1"><input type="radio" name="broadcast-send" checked={draft.sendMode === 'scheduled'} onChange={schedule} data-testid="broadcast-send-scheduled" />{t('broadcastTab.sendTime.scheduled')}</label>
          {draft.sendMode === 'scheduled' ? (
            <input type="datetime-local" className="rounded-md border px-2 py-1" min={localInputOf(Date.now() + MINUTE)} value={draft.scheduledAt} onChange={(e) => set({ scheduledAt: e.target.value })} data-testid="broadcast-send-at" />
          ) : null}
        </div>
      </fieldset>

      <div className="flex justify-end gap-2">
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={onCancel} data-testid="broadcast-form-cancel">{t('broadcastTab.actions.cancel')}</button>
        <button type="submit" className={buttonVariants({ size: 'sm' })} disabled={busy || uploading.size > 0} data-testid="broadcast-form-save">{t(saveLabel)}</button>
      </div>
    </form>
  );
}
