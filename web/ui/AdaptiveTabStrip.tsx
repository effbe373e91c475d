// A row of tabs that fits its width: every tab is measured in a hidden row, and the strip shows as many as
// fit (the first tab, the active one, the recently used) with the rest in an overflow menu. Used by panels
// whose tabs come and go (the customer profile, the administration page).
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { ChevronDown, X } from 'lucide-react';
import { useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { cn } from './cn';
import { layer } from './layers';
import { activeAloneWhenCramped, allTabs, fallbackCapacity, fittingCapacity, stripLayout, type StripTab } from './adaptive-tab-rules';

export interface AdaptiveTabStripProps<T extends StripTab> {
  nativeTabs: readonly T[];
  dynamicTabs?: readonly T[];
  trailingTabs?: readonly T[];
  activeTabId: string | null;
  recentTabIds: readonly string[];
  onSelect(tab: T): void;
  onClose?(tab: T): void;
  /** Pointer entering or focus reaching a tab (a container may prepare its content). */
  onIntent?(tab: T): void;
  getLabel(tab: T): ReactNode;
  getIcon?(tab: T): ReactNode;
  /** Shown after the label, in the strip and in the overflow menu (an unread count). */
  getBadge?(tab: T): ReactNode;
  getTestId?(tab: T): string | undefined;
  /** A closable tab's close button; by default the tab's own test id with "-close" after it. */
  getCloseTestId?(tab: T): string | undefined;
  canClose?(tab: T): boolean;
  /** The label of a tab's close button. */
  closeLabel: string;
  /** The overflow button's text ("all tabs"). */
  overflowLabel: string;
  fallbackVisibleCapacity?: number;
  tabMinWidth?: number;
  gapWidth?: number;
  className?: string;
  measureClassName?: string;
  tabWrapperClassName?: string;
  tabClassName?(tab: T, active: boolean): string;
  labelClassName?: string;
  closeButtonClassName?: string;
  overflowButtonClassName?: string;
  overflowMenuClassName?: string;
  stripTestId?: string;
  measureOverflowTestId?: string;
}

function sameWidths(a: { container: number; overflowButton: number; tabs: Map<string, number> }, b: typeof a): boolean {
  if (a.container !== b.container || a.overflowButton !== b.overflowButton || a.tabs.size !== b.tabs.size) return false;
  for (const [id, width] of a.tabs) if (b.tabs.get(id) !== width) return false;
  return true;
}

const defaultTabClass = (_tab: unknown, active: boolean) =>
  cn('whitespace-nowrap px-3 py-2 text-sm', active ? 'border-b-2 border-blue-500 font-medium text-blue-600' : 'text-slate-600 hover:text-slate-900');

export function AdaptiveTabStrip<T extends StripTab>(props: AdaptiveTabStripProps<T>) {
  const {
    nativeTabs, dynamicTabs = [], trailingTabs = [], activeTabId, recentTabIds, onSelect, onClose, onIntent, getLabel, getIcon, getBadge, getTestId, getCloseTestId, canClose,
    closeLabel, overflowLabel, fallbackVisibleCapacity, tabMinWidth = 78, gapWidth = 4, className, measureClassName,
    tabWrapperClassName, tabClassName = defaultTabClass, labelClassName, closeButtonClassName, overflowButtonClassName, overflowMenuClassName, stripTestId,
    measureOverflowTestId,
  } = props;
  const tabs = useMemo(() => ({ native: nativeTabs, dynamic: dynamicTabs, trailing: trailingTabs }), [nativeTabs, dynamicTabs, trailingTabs]);
  const every = useMemo(() => allTabs(tabs), [tabs]);
  const measureKey = every.map((tab) => `${tab.id}\u0000${String(getLabel(tab))}`).join('\u0001');
  const containerRef = useRef<HTMLDivElement>(null);
  const measureRef = useRef<HTMLDivElement>(null);
  const [widths, setWidths] = useState<{ container: number; overflowButton: number; tabs: Map<string, number> }>({ container: 0, overflowButton: 0, tabs: new Map() });

  useLayoutEffect(() => {
    const container = containerRef.current;
    const row = measureRef.current;
    if (!container || !row) return;
    const measure = () => {
      const tabWidths = new Map<string, number>();
      row.querySelectorAll<HTMLElement>('[data-measure-tab]').forEach((el) => tabWidths.set(el.dataset.measureTab!, Math.ceil(el.getBoundingClientRect().width)));
      const overflow = row.querySelector<HTMLElement>('[data-measure-overflow]');
      const next = { container: Math.ceil(container.getBoundingClientRect().width), overflowButton: Math.ceil(overflow?.getBoundingClientRect().width ?? 0), tabs: tabWidths };
      setWidths((before) => (sameWidths(before, next) ? before : next));
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(container);
    // A tab also grows and shrinks by itself (a badge comes, a title changes, the fonts arrive).
    row.querySelectorAll<HTMLElement>('[data-measure-tab]').forEach((el) => observer.observe(el));
    return () => observer.disconnect();
    // The tabs' ids and labels decide what is measured, not the identity of the lists that carry them.
  }, [measureKey]);

  const measured = { ...widths, gap: gapWidth };
  const fitted = fittingCapacity(tabs, activeTabId, recentTabIds, measured);
  const layout =
    fitted === undefined
      ? stripLayout(tabs, activeTabId, recentTabIds, Math.min(every.length, fallbackCapacity({ fallbackVisibleCapacity, containerWidth: widths.container, overflowButtonWidth: widths.overflowButton, tabMinWidth })))
      : activeAloneWhenCramped(stripLayout(tabs, activeTabId, recentTabIds, fitted), activeTabId, measured);

  const closable = (tab: T) => !!onClose && !!canClose?.(tab);
  const renderTab = (tab: T, measuring: boolean) => {
    const active = tab.id === activeTabId;
    return (
      <span key={tab.id} className={cn('flex shrink-0 items-center', tabWrapperClassName)} {...(measuring ? { 'data-measure-tab': tab.id } : {})}>
        <button
          type="button"
          role={measuring ? undefined : 'tab'}
          tabIndex={measuring ? -1 : undefined}
          aria-selected={measuring ? undefined : active}
          className={tabClassName(tab, active)}
          onClick={measuring ? undefined : () => onSelect(tab)}
          onPointerEnter={measuring ? undefined : () => onIntent?.(tab)}
          onFocus={measuring ? undefined : () => onIntent?.(tab)}
          data-testid={measuring ? undefined : getTestId?.(tab)}
        >
          {getIcon?.(tab)}
          <span className={labelClassName}>{getLabel(tab)}</span>
          {getBadge?.(tab)}
        </button>
        {closable(tab) ? (
          <button
            type="button"
            tabIndex={measuring ? -1 : undefined}
            aria-label={closeLabel}
            className={cn('rounded p-0.5 text-slate-400 hover:text-slate-700', closeButtonClassName)}
            onClick={measuring ? undefined : () => onClose?.(tab)}
            data-testid={measuring ? undefined : (getCloseTestId?.(tab) ?? `${getTestId?.(tab) ?? tab.id}-close`)}
          >
            <X className="size-3" />
          </button>
        ) : null}
      </span>
    );
  };

  return (
    <div ref={containerRef} className={cn('relative flex min-w-0 items-center', className)} style={{ gap: gapWidth }} data-testid={stripTestId}>
      <div role="tablist" className="flex min-w-0 items-center" style={{ gap: gapWidth }}>
        {layout.visible.map((tab) => renderTab(tab, false))}
      </div>
      {layout.overflow.length ? (
        <DropdownMenu.Root>
          <DropdownMenu.Trigger asChild>
            <button type="button" className={cn('inline-flex shrink-0 items-center gap-1 px-2 py-2 text-xs text-slate-500 hover:text-slate-800', overflowButtonClassName)} data-testid={stripTestId ? `${stripTestId}-overflow` : undefined}>
              {overflowLabel}
              <ChevronDown className="size-3.5" />
            </button>
          </DropdownMenu.Trigger>
          <DropdownMenu.Portal>
            <DropdownMenu.Content align="end" className={cn(layer.menu, 'min-w-36 rounded-md border border-slate-200 bg-white p-1 shadow-lg', overflowMenuClassName)}>
              {layout.overflow.map((tab) => {
                const item = (
                  <DropdownMenu.Item
                    key={tab.id}
                    className={cn('min-w-0 flex-1 cursor-pointer select-none whitespace-nowrap rounded px-3 py-1.5 text-sm outline-none data-[highlighted]:bg-slate-100', tab.id === activeTabId && 'font-medium text-blue-600')}
                    onSelect={() => onSelect(tab)}
                    data-testid={stripTestId ? `${stripTestId}-overflow-item` : undefined}
                    data-tab-id={tab.id}
                  >
                    {getLabel(tab)}
                    {getBadge?.(tab)}
                  </DropdownMenu.Item>
                );
                if (!closable(tab)) return item;
                // A closable tab closes from its line too, without being brought into the strip first.
                return (
                  <div key={tab.id} className="flex items-center">
                    {item}
                    <DropdownMenu.Item
                      aria-label={closeLabel}
                      className={cn('shrink-0 cursor-pointer rounded p-1 text-slate-400 outline-none hover:text-slate-700 data-[highlighted]:bg-slate-100', closeButtonClassName)}
                      onSelect={() => onClose?.(tab)}
                      data-testid={stripTestId ? `${stripTestId}-overflow-close` : undefined}
                      data-tab-id={tab.id}
                    >
                      <X className="size-3" />
                    </DropdownMenu.Item>
                  </div>
                );
              })}
            </DropdownMenu.Content>
          </DropdownMenu.Portal>
        </DropdownMenu.Root>
      ) : null}
      <div ref={measureRef} aria-hidden className={cn('pointer-events-none invisible absolute left-0 top-0 flex h-0 overflow-hidden', measureClassName)} style={{ gap: gapWidth }}>
        {every.map((tab) => renderTab(tab, true))}
        <span data-measure-overflow className={cn('inline-flex shrink-0 items-center gap-1 px-2 py-2 text-xs', overflowButtonClassName)} data-testid={measureOverflowTestId}>
          {overflowLabel}
          <ChevronDown className="size-3.5" />
        </span>
      </div>
    </div>
  );
}
