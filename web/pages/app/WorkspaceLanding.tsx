// What a signed-in user sees until the workspace frame (sidebar, team switcher, chat) is built:
// who is signed in and in which team.
import { useAuthStore } from '@/auth/auth-store';

export function WorkspaceLanding() {
  const user = useAuthStore((s) => s.user);
  const tenant = useAuthStore((s) => s.tenantContext?.currentTenantInfo);
  return (
    <main className="flex h-full min-h-screen flex-col items-center justify-center gap-2" data-testid="workspace">
      <p className="text-lg font-semibold" data-testid="workspace-user">
        {user?.name}
      </p>
      <p className="text-sm text-slate-600" data-testid="workspace-team">
        {tenant?.name ?? user?.tenantName}
      </p>
    </main>
  );
}
