// The window this page runs in. Positions and sizes are logical pixels.
import { internals, invoke } from './core';

export interface Position {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

export async function currentWindowLabel(): Promise<string> {
  return (await internals()).label;
}

export const currentWindow = {
  label: currentWindowLabel,
  innerPosition: () => invoke<Position>('plugin:window|inner_position'),
  outerPosition: () => invoke<Position>('plugin:window|outer_position'),
  innerSize: () => invoke<Size>('plugin:window|inner_size'),
  outerSize: () => invoke<Size>('plugin:window|outer_size'),
  isVisible: () => invoke<boolean>('plugin:window|is_visible'),
  isFocused: () => invoke<boolean>('plugin:window|is_focused'),
  isMinimized: () => invoke<boolean>('plugin:window|is_minimized'),
  isMaximized: () => invoke<boolean>('plugin:window|is_maximized'),
  isDecorated: () => invoke<boolean>('plugin:window|is_decorated'),
  isResizable: () => invoke<boolean>('plugin:window|is_resizable'),
  scaleFactor: () => invoke<number>('plugin:window|scale_factor'),
  title: () => invoke<string>('plugin:window|title'),
  /** Opens the inspector, leaving an open one open. */
  openDevtools: () => invoke<null>('plugin:webview|internal_toggle_devtools', { open: true }),
};
