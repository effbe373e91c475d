// The team's administration panel: the tabs the user may see in a strip that fits its width, over the
// chosen tab's page. A tab the user may not see (asked for by address) gives the team's home tab, and its
// page is never mounted, so nothing is asked of the backend for it.
import { X } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { cn } from '@/ui/cn';
import { AdaptiveTabStrip } from '@/ui/AdaptiveTabStrip';
import { ADMIN_PAGES } from './admin-pages';
import { ADMIN_TAB_IDS, allowedTabs, shownTabOf, type AdminTabId } from './admin-tabs';
import { useAdminTeam, usePrivilege } from './use-admin-team';

export interface TenantAdminViewProps {
  tenantId?: string;
  /** The tab asked for (by the container or an address); the panel's own choice when absent. */
  activeTab?: string;
  defaultActiveTab?: string;
  onTabChange?(tab: AdminTabId): void;
  onClose?(): void;
  hideCloseButton?: boolean;
  rightPanelEmbedded?: boolean;
}

interface AdminTab {
  id: AdminTabId;
}

export function TenantAdminView({ tenantId, activeTab, defaultActiveTab = 'settings', onTabChange, onClose, hideCloseButton = false, rightPanelEmbedded }: TenantAdminViewProps) {
  const { t } = useTranslation('tenant');
  const team = useAdminTeam(tenantId);
  const privilege = usePrivilege(team);
  const tabs = useMemo<AdminTab[]>(() => {
    const allowed = new Set(allowedTabs(privilege, team.role));
    return ADMIN_TAB_IDS.filter((id) => allowed.has(id) && ADMIN_PAGES[id]).map((id) => ({ id }));
  }, [privilege, team.role]);
  const [own, setOwn] = useState<string>(defaultActiveTab);
  const requested = activeTab ?? own;
  const shown = shownTabOf(requested, tabs.map((tab) => tab.id));
  const [recent, setRecent] = useState<string[]>([shown]);

  // A controlling container is told when the tab it asked for was replaced.
  useEffect(() => {
    if (activeTab !== undefined && activeTab !== shown && privilege !== undefined) onTabChange?.(shown);
  }, [activeTab, shown, privilege, onTabChange]);

  const select = (tab: AdminTab) => {
    setRecent((ids) => [tab.id, ...ids.filter((id) => id !== tab.id)]);
    if (activeTab === undefined) setOwn(tab.id);
    onTabChange?.(tab.id);
  };
  const Page = ADMIN_PAGES[shown];

  return (
    <div
      className={cn('tenant-management flex h-full min-h-0 flex-col bg-white', rightPanelEmbedded && 'tenant-management--right-panel-embedded')}
      data-testid="tenant-management"
      data-active-tab={shown}
      data-privilege={privilege ?? 'unknown'}
    >
      <div className="flex shrink-0 items-center border-b">
        <AdaptiveTabStrip
          className="min-w-0 flex-1"
          nativeTabs={tabs}
          activeTabId={shown}
          recentTabIds={recent}
          onSelect={select}
          getLabel={(tab) => t(`tenantManagement.tabs.${tab.id}`)}
          getTestId={(tab) => `tenant-management-tab-${tab.id}`}
          overflowLabel={t('tenantManagement.actions.allTabs')}
          closeLabel={t('tenantManagement.actions.close')}
          stripTestId="tenant-management-tabs"
        />
        {onClose && !hideCloseButton ? (
          <button type="button" aria-label={t('tenantManagement.actions.close')} title={t('tenantManagement.actions.close')} className="shrink-0 px-2 py-2 text-slate-500 hover:text-slate-800" onClick={onClose}>
            <X className="size-4" />
          </button>
        ) : null}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto [scrollbar-gutter:stable]" data-testid="tenant-management-page">{Page ? <Page key={`${shown}:${team.tenantId}`} team={team} /> : null}</div>
    </div>
  );
}
