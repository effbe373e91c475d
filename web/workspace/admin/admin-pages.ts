// The page of each administration tab. A tab shows only once its page is here: the frame lists the tabs
// the user may see among these.
import type { ComponentType } from 'react';
import type { AdminTabId } from './admin-tabs';
import type { AdminPageProps } from './admin-page-props';
import { BroadcastTab } from './pages/BroadcastTab';
import { ChannelsTab } from './pages/channels/ChannelsTab';
import { EntryReasonsTab } from './pages/EntryReasonsTab';
import { QuotaTab } from './pages/QuotaTab';
import { RobotSettingsTab } from './pages/RobotSettingsTab';
import { ServiceSettingsTab } from './pages/ServiceSettingsTab';
import { TagsTab } from './pages/TagsTab';
import { TeamSettingsTab } from './pages/TeamSettingsTab';
import { WebchatTab } from './pages/webchat/WebchatTab';

export const ADMIN_PAGES: Partial<Record<AdminTabId, ComponentType<AdminPageProps>>> = {
  settings: TeamSettingsTab,
  service: ServiceSettingsTab,
  channels: ChannelsTab,
  webchat: WebchatTab,
  entry: EntryReasonsTab,
  robot: RobotSettingsTab,
  quota: QuotaTab,
  broadcast: BroadcastTab,
  tags: TagsTab,
};
