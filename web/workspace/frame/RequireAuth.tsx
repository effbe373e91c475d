// Workspace routes are for a signed-in user only; anyone else goes to the login page.
import { Navigate } from 'react-router';
import { useAuthStore } from '@/auth/auth-store';

export function RequireAuth({ children }: { children: JSX.Element }) {
  const isAuthenticated = useAuthStore((s) => s.isAuthenticated);
  return isAuthenticated ? children : <Navigate to="/login" replace />;
}
