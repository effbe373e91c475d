// The team's mini-app catalogue: every app of the team for the asked device.
import { ok } from './store.mjs';
import { withViewer } from './viewer.mjs';
import { backendOf } from './push.mjs';
import { nuboPageAddress } from './nubo-seed.mjs';

// An app this backend serves itself is stored with a placeholder for its address; callers get the address.
const withAddress = (state, app) => ({ ...app, endPointUrl: nuboPageAddress(app.endPointUrl, backendOf(state)?.url) });

export const nuboHandlers = {
  NuboListOne: withViewer((viewer, _request, args) => {
    const device = typeof args.supportDevice === 'string' ? args.supportDevice : undefined;
    const apps = Object.values(viewer.tenant.nuboApps).filter((a) => !device || a.supportDevice === device);
    return ok(apps.map((app) => withAddress(viewer.state, app)));
  }),
};
