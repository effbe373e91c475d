export { createScreenshotService, type ScreenshotService, type ScreenshotState, type SettingsKind } from './screenshot-service';
export { ScreenshotSettingsDialog } from './ScreenshotSettingsDialog';
export { useScreenshotService, useScreenshotState } from './use-screenshot-service';
export type { PendingScreenshot } from './screenshot-rules';
export { readScreenshotSettings, SCREENSHOT_SETTINGS_KEY } from './screenshot-settings';
