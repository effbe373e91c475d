// The delivery figures of a broadcast: recipients, delivered, failed and the success rate (dashes when the
// service has no figures yet).
import { useTranslation } from 'react-i18next';
import type { Figures } from './broadcast-rules';

const DASH = '--';
const count = (value: number) => new Intl.NumberFormat('en-US').format(value);

export function BroadcastFigures({ figures }: { figures: Figures }) {
  const { t } = useTranslation('tenant');
  return (
    <span className="flex gap-3 text-xs text-slate-600" data-testid="broadcast-figures">
      <span data-testid="broadcast-figure-recipients">{t('broadcastTab.metrics.recipients', { count: count(figures.recipients) })}</span>
      <span data-testid="broadcast-figure-success">{figures.success === null ? DASH : t('broadcastTab.metrics.success', { count: count(figures.success) })}</span>
      <span data-testid="broadcast-figure-failed">{figures.failed === null ? DASH : t('broadcastTab.metrics.failed', { count: count(figures.failed) })}</span>
      <span data-testid="broadcast-figure-rate">{figures.rate ?? DASH}</span>
    </span>
  );
}
