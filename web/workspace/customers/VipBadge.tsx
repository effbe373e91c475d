// The VIP mark of a customer: a crown in purple on a pale purple ground, optionally with the word.
import { Crown } from 'lucide-react';
import { useTranslation } from 'react-i18next';

export function VipBadge({ withLabel = true }: { withLabel?: boolean }) {
  const { t } = useTranslation('crm');
  return (
    <span
      role="img"
      aria-label={t('dashboard.stats.vip')}
      className="inline-flex h-[18px] shrink-0 items-center gap-0.5 rounded-full bg-[#f3e5f5] px-1.5 text-[11px] font-medium text-[#9c27b0]"
      data-testid="crm-vip-badge"
    >
      <Crown aria-hidden className="size-3" />
      {withLabel ? 'VIP' : null}
    </span>
  );
}
