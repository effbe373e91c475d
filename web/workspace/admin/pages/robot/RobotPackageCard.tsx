// One package of the robot purchase: its label, description, price (with the undiscounted one struck through)
// and, for a trial, its two badges.
import { useTranslation } from 'react-i18next';
import { cn } from '@/ui/cn';
import { isDiscounted, packageDescription, packageLabel, packagePrice, yuanText, type Label, type RobotPackage } from './purchase-rules';

export function RobotPackageCard({ pkg, chosen, onChoose }: { pkg: RobotPackage; chosen: boolean; onChoose(): void }) {
  const { t } = useTranslation('tenant');
  const label = (value: Label) => ('key' in value ? t(value.key, { count: value.count }) : value.raw);
  return (
    <button
      type="button"
      className={cn('grid gap-1 rounded-lg border p-3 text-left text-sm', chosen ? 'border-sky-500 bg-sky-50' : 'hover:bg-slate-50')}
      aria-pressed={chosen}
      onClick={onChoose}
      data-testid="robot-package"
      data-package-id={pkg.id}
    >
      {/* The badges wrap below a title that does not leave them room, so the title itself never breaks. */}
      <span className="flex flex-wrap items-center gap-x-2 gap-y-1 font-semibold text-slate-900">
        <span className="whitespace-nowrap" data-testid="robot-package-title">{label(packageLabel(pkg))}</span>
        {pkg.trialEnabled ? (
          <>
            <span className="rounded bg-amber-50 px-1.5 text-xs text-amber-700">{t('robotSettingsPanel.purchase.newUserOnly')}</span>
            <span className="rounded bg-emerald-50 px-1.5 text-xs text-emerald-700">{t('robotSettingsPanel.purchase.limitedFree')}</span>
          </>
        ) : null}
      </span>
      <span className="text-xs text-slate-500" data-testid="robot-package-description">{label(packageDescription(pkg))}</span>
      <span className="text-base font-semibold text-slate-900" data-testid="robot-package-price">
        {yuanText(packagePrice(pkg))}
        {isDiscounted(pkg) ? <s className="ml-1 text-xs font-normal text-slate-400">{yuanText(pkg.priceCny ?? 0)}</s> : null}
      </span>
    </button>
  );
}
