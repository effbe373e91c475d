// Fixed design tokens read by scripts: the sidebar palette (one set for every role and team) and
// the frame's sizes.

export const sidebarPalette = {
  surface: '#1e3a5f',
  hover: 'rgba(66, 153, 225, 0.15)',
  active: 'rgba(66, 153, 225, 0.25)',
  textPrimary: '#ffffff',
  textSecondary: '#a8c5e0',
  primary: '#4299e1',
  primaryLight: '#63b3ed',
  border: 'rgba(255, 255, 255, 0.12)',
  borderStrong: 'rgba(66, 153, 225, 0.4)',
  headerGradient: 'linear-gradient(135deg, #2c5282 0%, #2b6cb0 100%)',
  roleBadgeBackground: '#fbbf24',
  roleBadgeText: '#1e3a5f',
  accent: '#f59e0b',
  icon: '#a8c5e0',
  iconActive: '#4299e1',
} as const;

export const frameSizes = {
  sidebarWidth: 60,
  navItemSize: 48,
  navItemRadius: 10,
  navBadgeHeight: 18,
  switcherPanelWidth: 300,
} as const;
