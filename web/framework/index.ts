// The page side of the native bridge: commands, events, the current window, app information.
export { invoke, hasNativeBridge, type InvokeOptions, type KovaEvent, type KovaInternals } from './core';
export { listen, unlisten, emit, emitTo, type UnlistenFn } from './events';
export { currentWindow, currentWindowLabel, type Monitor, type Position, type Rect, type ShapePart, type Size } from './window';
export { getName, getVersion } from './app';
export { createMenu, MENU_EVENT, type EditingMenuItem, type MenuItemSpec, type NativeMenu } from './menu';
