// One broadcast in the list: name, status, send time, delivery figures, its first text, the channel and
// the labels it targets, and what can be done with it.
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { figuresOf, sendTimeText, statusOf, type BroadcastRecord } from './broadcast-rules';
import { messageOfEntry } from './message-rules';
import { BroadcastFigures } from './BroadcastFigures';

const STATUS_CLASS = { done: 'bg-emerald-50 text-emerald-700', will: 'bg-sky-50 text-sky-700', scheduled: 'bg-indigo-50 text-indigo-700', error: 'bg-rose-50 text-rose-700', progress: 'bg-amber-50 text-amber-700' };
const CHANNELS = ['line', 'facebook', 'instagram'];

/** The channel's name on a card: the known ones by their label, the sibling product's in capitals, none as the default. */
export function useChannelText() {
  const { t } = useTranslation('tenant');
  return (channel: unknown) => {
    const value = typeof channel === 'string' ? channel.trim() : '';
    const lower = value.toLowerCase();
    if (!value || lower === 'preset') return t('broadcastTab.channels.defaultDisplay');
    if (CHANNELS.includes(lower)) return t(`broadcastTab.channels.${lower}`);
    return lower === 'brelo' ? 'BRELO' : value;
  };
}

export function BroadcastCard({ broadcast, estimate, labelNames, now, onView, onEdit, onDelete }: {
  broadcast: BroadcastRecord; estimate: number; labelNames: string[]; now: number; onView: () => void; onEdit: () => void; onDelete: () => void;
}) {
  const { t } = useTranslation('tenant');
  const channelText = useChannelText();
  const status = statusOf(broadcast, now);
  const firstText = broadcast.content.map((entry, i) => messageOfEntry(entry, i + 1)).find((m) => m.type === 'text' && m.text.trim())?.text;
  const remark = typeof broadcast.remark === 'string' && broadcast.remark.trim() ? broadcast.remark : firstText;
  return (
    <article className="space-y-2 rounded-lg border p-3" data-testid={`broadcast-card-${broadcast.id}`}>
      <div className="flex flex-wrap items-center justify-between gap-2" data-testid="broadcast-card-summary-row">
        <div className="flex items-center gap-2">
          <h5 className="text-sm font-semibold text-slate-900" data-testid="broadcast-card-name">{broadcast.name}</h5>
          <span className={`rounded-full px-2 py-0.5 text-xs ${STATUS_CLASS[status]}`} data-testid="broadcast-card-status">{t(`broadcastTab.status.${status}`)}</span>
          <span className="text-xs text-slate-500">{sendTimeText(broadcast.updateTime ?? broadcast.broadcastTime) ?? t('broadcastTab.sendTime.immediate')}</span>
        </div>
        <BroadcastFigures figures={figuresOf(broadcast, estimate)} />
      </div>
      {remark ? <p className="text-xs text-slate-600">{remark}</p> : null}
      <div className="flex flex-wrap items-center justify-between gap-2 text-xs" data-testid="broadcast-card-footer-row">
        <span className="text-slate-500">
          {t('broadcastTab.labels.channel')} {channelText(broadcast.channel)} · {t('broadcastTab.labels.tags')}{' '}
          <span data-testid="broadcast-card-labels">{labelNames.length ? labelNames.join('、') : t('broadcastTab.common.unset')}</span>
        </span>
        <span className="flex gap-1">
          <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} aria-label={t('broadcastTab.actions.viewDetailAria', { name: broadcast.name })} onClick={onView} data-testid="broadcast-card-view">{t('broadcastTab.actions.viewDetail')}</button>
          <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} aria-label={t('broadcastTab.actions.editAria', { name: broadcast.name })} onClick={onEdit} data-testid="broadcast-card-edit">{t('broadcastTab.actions.edit')}</button>
          <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} aria-label={t('broadcastTab.actions.deleteAria', { name: broadcast.name })} onClick={onDelete} data-testid="broadcast-card-delete">{t('broadcastTab.actions.delete')}</button>
        </span>
      </div>
    </article>
  );
}
