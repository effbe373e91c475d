import { flushSync } from 'react-dom';
import type { Root } from 'react-dom/client';
import { BOOT_LOADING_MESSAGE, LoadingScreen } from './loading-screen';

/** Performance mark set when the spinner is on screen; read by the page-load figures. */
export const SPINNER_SHOWN_MARK = 'kova:spinner-shown';

export interface BootstrapModule {
  bootstrapApp(root: Root): Promise<void>;
}

/** Shows the spinner at once, then loads the (large) application script and hands it the root. */
export async function startApp(root: Root, loadBootstrapApp: () => Promise<BootstrapModule>): Promise<void> {
  flushSync(() => root.render(<LoadingScreen message={BOOT_LOADING_MESSAGE} />));
  performance.mark(SPINNER_SHOWN_MARK);
  const { bootstrapApp } = await loadBootstrapApp();
  await bootstrapApp(root);
}
