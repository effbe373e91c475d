// The desktop services of the workspace page: window bridge, unread badge, settings, sounds.
export { DesktopWindowBridge, isDesktopShell, type MainWindowSize } from '@/shell/window-bridge';
export {
  accountBadgeUnread,
  syncAccountBadgeUnreadFromSession,
  syncAccountBadgeUnreadFromTenantRelations,
} from './unread/account-badge-sync';
