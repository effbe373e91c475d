// How a navigation entry of the sidebar looks, active or not (the four views and the mini-apps alike).
import type { CSSProperties } from 'react';
import { frameSizes, sidebarPalette } from '@/ui/tokens';

export const sidebarItemStyle = (active: boolean): CSSProperties => ({
  width: frameSizes.navItemSize,
  height: frameSizes.navItemSize,
  borderRadius: frameSizes.navItemRadius,
  background: active ? sidebarPalette.active : undefined,
  color: active ? sidebarPalette.iconActive : sidebarPalette.icon,
});
