// The workspace's routes (hash routes, so the packed pages work from any path). The login page is
// the only way in; the widget shell needs no session: it only shows the count the native side sends.
// Every other path goes through the window gate to the workspace frame. A navigation is drawn at once, not as
// a transition: no route waits on data, and a transition yields to every store change that lands meanwhile and
// starts over, so a click that opens a page waited on the busy page's other work.
import { HashRouter, Route, Routes } from 'react-router';
import { LoginPage } from '@/auth/login/LoginPage';
import { WidgetShell } from '@/desktop/widget/WidgetShell';
import { WindowRouteGate } from '@/workspace/frame/WindowRouteGate';

export function AppRouter() {
  return (
    <div className="h-full" data-testid="app-router">
      <HashRouter useTransitions={false}>
        <Routes>
          <Route path="/login" element={<LoginPage />} />
          <Route path="/widget" element={<WidgetShell />} />
          <Route path="*" element={<WindowRouteGate />} />
        </Routes>
      </HashRouter>
    </div>
  );
}
