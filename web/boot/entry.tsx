import type { Root } from 'react-dom/client';
import { BOOT_LOADING_MESSAGE, LoadingScreen } from './loading-screen';

export interface BootstrapModule {
  bootstrapApp(root: Root): Promise<void>;
}

/** Shows the spinner at once, then loads the (large) application script and hands it the root. */
export async function startApp(root: Root, loadBootstrapApp: () => Promise<BootstrapModule>): Promise<void> {
  root.render(<LoadingScreen message={BOOT_LOADING_MESSAGE} />);
  const { bootstrapApp } = await loadBootstrapApp();
  await bootstrapApp(root);
}
