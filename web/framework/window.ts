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

export interface Rect {
  position: Position;
  size: Size;
}

/** The monitor holding most of the window; `workArea` leaves out panels and docks. */
export interface Monitor extends Rect {
  workArea: Rect;
  scaleFactor: number;
}

/** A rounded rectangle of the window's content, from its top-left corner. */
export interface ShapePart {
  x: number;
  y: number;
  width: number;
  height: number;
  radius: number;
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
  currentMonitor: () => invoke<Monitor>('plugin:window|current_monitor'),
  setPosition: (position: Position) => invoke<null>('plugin:window|set_position', { x: position.x, y: position.y }),
  /** Without a compositing manager the window is cut to these parts; empty gives it all back. */
  setShape: (parts: readonly ShapePart[]) => invoke<null>('plugin:window|set_shape', { parts }),
  title: () => invoke<string>('plugin:window|title'),
  /** Opens the inspector, leaving an open one open. */
  openDevtools: () => invoke<null>('plugin:webview|internal_toggle_devtools', { open: true }),
};
