// The VIP mark of a customer: a crown in purple on a pale purple ground, optionally with the word.
import { Crown } from 'lucide-react';

/** `label`: the badge's accessible name (the translated "VIP customer"); lists pass it so a card needs no translation hook of its own. */
export function VipBadge({ label, withLabel = true }: { label: string; withLabel?: boolean }) {
  return (
    <span
      role="img"
      aria-label={label}
      className="inline-flex h-[18px] shrink-0 items-center gap-0.5 rounded-full bg-[#f3e5f5] px-1.5 text-[11px] font-medium text-[#9c27b0]"
      data-testid="crm-vip-badge"
    >
      <Crown aria-hidden className="size-3" />
      {withLabel ? 'VIP' : null}
    </span>
  );
}
