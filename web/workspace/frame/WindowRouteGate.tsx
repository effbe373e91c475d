// The main page is loaded by both windows: the floating widget shows its own shell whatever the path
// (it needs no session), the main window shows the workspace. Nothing renders until the window's
// label is known, so the widget never flashes the workspace.
import { useEffect, useState } from 'react';
import { Navigate, useLocation } from 'react-router';
import { isDesktopShell } from '@/shell/shell';
import { WidgetShell } from '@/desktop/widget/WidgetShell';
import { currentWindowLabel } from '@/framework/window';
import { AppShell } from './AppShell';
import { RequireAuth } from './RequireAuth';

async function windowLabel(): Promise<string> {
  if (!isDesktopShell()) return 'main';
  try {
    return (await currentWindowLabel()) || 'main';
  } catch {
    return 'main';
  }
}

export function WindowRouteGate() {
  const [label, setLabel] = useState<string | null>(null);
  const { pathname } = useLocation();
  useEffect(() => {
    let live = true;
    void windowLabel().then((found) => live && setLabel(found));
    return () => {
      live = false;
    };
  }, []);
  if (label === null) return null;
  if (label === 'widget') return <WidgetShell />;
  return <RequireAuth>{pathname === '/' ? <Navigate to="/messages" replace /> : <AppShell />}</RequireAuth>;
}
