// The team's mini-app catalogue: every app of the team for the asked device.
import { ok } from './store.mjs';
import { withViewer } from './viewer.mjs';
import { backendOf } from './push.mjs';

// An app this backend serves itself is stored by its path; callers get its address on this backend.
const absolute = (state, app) => {
  const base = backendOf(state)?.url;
  return app && base && app.endPointUrl.startsWith('/') ? { ...app, endPointUrl: base + app.endPointUrl } : app;
};

export const nuboHandlers = {
  NuboListOne: withViewer((viewer, _request, args) => {
    const device = typeof args.supportDevice === 'string' ? args.supportDevice : undefined;
    const apps = Object.values(viewer.tenant.nuboApps).filter((a) => !device || a.supportDevice === device);
    return ok(apps.map((app) => absolute(viewer.state, app)));
  }),
};
