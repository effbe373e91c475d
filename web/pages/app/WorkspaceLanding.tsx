// What a signed-in user sees until the workspace frame (sidebar, team switcher, chat) is built:
// who is signed in and in which team, and the desktop settings entry of the team switcher.
import { useAuthStore } from '@/auth/auth-store';
import { currentAccountOf } from '@/data/database';
import { DesktopSettingsEntry } from '@/desktop/settings/DesktopSettingsEntry';

export function WorkspaceLanding() {
  const user = useAuthStore((s) => s.user);
  const tenant = useAuthStore((s) => s.tenantContext?.currentTenantInfo);
  const tenantId = useAuthStore((s) => s.tenantContext?.currentTenantId ?? null);
  const accountId = useAuthStore((s) => currentAccountOf(s) ?? null);
  return (
    <main className="flex h-full min-h-screen flex-col items-center justify-center gap-2" data-testid="workspace">
      <p className="text-lg font-semibold" data-testid="workspace-user">
        {user?.name}
      </p>
      <p className="text-sm text-slate-600" data-testid="workspace-team">
        {tenant?.name ?? user?.tenantName}
      </p>
      <DesktopSettingsEntry accountId={accountId} tenantId={tenantId} />
    </main>
  );
}
