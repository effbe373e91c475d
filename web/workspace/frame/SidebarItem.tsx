// A navigation entry of the sidebar (the four views and the mini-apps alike): how it looks, active or
// not, and its name in a page tip on hover.
import type { ButtonHTMLAttributes, CSSProperties } from 'react';
import { cn } from '@/ui/cn';
import { Tip } from '@/ui/Tip';
import { frameSizes, sidebarPalette } from '@/ui/tokens';

const itemStyle = (active: boolean): CSSProperties => ({
  width: frameSizes.navItemSize,
  height: frameSizes.navItemSize,
  borderRadius: frameSizes.navItemRadius,
  background: active ? sidebarPalette.active : undefined,
  color: active ? sidebarPalette.iconActive : sidebarPalette.icon,
});

interface SidebarItemProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'type' | 'style'> {
  tip: string;
  tipTestId: string;
  active: boolean;
}

export function SidebarItem({ tip, tipTestId, active, className, children, ...button }: SidebarItemProps) {
  return (
    <Tip text={tip} testId={tipTestId}>
      <button
        type="button"
        aria-current={active ? 'page' : undefined}
        className={cn('flex flex-col items-center justify-center gap-0.5 text-[10px]', className)}
        style={itemStyle(active)}
        {...button}
      >
        {children}
      </button>
    </Tip>
  );
}
