// A broadcast's details: its delivery figures, where and to whom it goes, and its messages of every kind.
import { useTranslation } from 'react-i18next';
import { figuresOf, type BroadcastRecord } from './broadcast-rules';
import { MessageCards } from './MessageCards';
import { cardOf, messageOfEntry, type MessageCard } from './message-rules';
import { BroadcastFigures } from './BroadcastFigures';
import { useChannelText } from './BroadcastCard';

export function BroadcastDetail({ broadcast, estimate, labelNames }: { broadcast: BroadcastRecord; estimate: number; labelNames: string[] }) {
  const { t } = useTranslation('tenant');
  const channelText = useChannelText();
  const cards = broadcast.content.map((entry, i) => cardOf(messageOfEntry(entry, i + 1))).filter((c): c is MessageCard => c !== null);
  return (
    <div className="space-y-3" data-testid="broadcast-detail">
      <h5 className="text-sm font-semibold text-slate-900" data-testid="broadcast-detail-name">{broadcast.name}</h5>
      <BroadcastFigures figures={figuresOf(broadcast, estimate)} />
      <section className="space-y-1 rounded-md border p-3 text-xs text-slate-600">
        <h6 className="font-semibold text-slate-900">{t('broadcastTab.detail.sendInfoTitle')}</h6>
        <p>{`${t('broadcastTab.labels.channelPlain')}: ${channelText(broadcast.channel)}`}</p>
        <p>{`${t('broadcastTab.target.customerTags')}: `}<span data-testid="broadcast-detail-labels">{labelNames.length ? labelNames.join('、') : t('broadcastTab.common.unset')}</span></p>
        <p>{`${t('broadcastTab.form.remark')}: `}{typeof broadcast.remark === 'string' && broadcast.remark.trim() ? broadcast.remark : t('broadcastTab.common.unset')}</p>
      </section>
      <section className="space-y-1 rounded-md border p-3 text-xs">
        <h6 className="font-semibold text-slate-900">{t('broadcastTab.message.sectionTitle')}</h6>
        {cards.length === 0 ? <p className="text-slate-500">{t('broadcastTab.detail.emptyContent')}</p> : <MessageCards cards={cards} testId="broadcast-detail" />}
      </section>
    </div>
  );
}
