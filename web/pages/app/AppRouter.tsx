// The workspace's routes (hash routes, so the packed pages work from any path). The login page is
// the only way in; the workspace frame comes with the routes of the application frame. The widget
// shell needs no session: it only shows the count the native side sends.
import { HashRouter, Navigate, Route, Routes } from 'react-router';
import { useAuthStore } from '@/auth/auth-store';
import { LoginPage } from '@/auth/login/LoginPage';
import { WidgetShell } from '@/desktop/widget/WidgetShell';
import { WorkspaceLanding } from './WorkspaceLanding';

function RequireSession({ children }: { children: JSX.Element }) {
  const isAuthenticated = useAuthStore((s) => s.isAuthenticated);
  return isAuthenticated ? children : <Navigate to="/login" replace />;
}

export function AppRouter() {
  return (
    <div className="h-full" data-testid="app-router">
      <HashRouter>
        <Routes>
          <Route path="/login" element={<LoginPage />} />
          <Route path="/widget" element={<WidgetShell />} />
          <Route
            path="/*"
            element={
              <RequireSession>
                <WorkspaceLanding />
              </RequireSession>
            }
          />
        </Routes>
      </HashRouter>
    </div>
  );
}
