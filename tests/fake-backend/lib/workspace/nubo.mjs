// The team's mini-app catalogue. The operation's answer holds one item (its schema types `data` as one
// object): the first of the team's apps for the asked device.
import { ok } from './store.mjs';
import { withViewer } from './viewer.mjs';

export const nuboHandlers = {
  NuboListOne: withViewer((viewer, _request, args) => {
    const device = typeof args.supportDevice === 'string' ? args.supportDevice : undefined;
    const app = Object.values(viewer.tenant.nuboApps).find((a) => !device || a.supportDevice === device);
    return ok(app ?? null);
  }),
};
