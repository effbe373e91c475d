// The layers of the web workspace, lowest first. A file may import from its own layer and from the
// layers below it, never from one above; a lower layer that must reach up takes a function installed
// at start-up (pages/app/dependencies.tsx) or listens for an event. The lint (eslint.config.js) and
// the dependency check (.dependency-cruiser.mjs) both read this list.
export const LAYERS = [
  // Shared by everything: the page side of the shell bridge, translations, the shell access, the UI
  // kit, pure helpers and static assets.
  { name: 'base', folders: ['framework', 'i18n', 'shell', 'ui', 'utilities', 'assets'] },
  { name: 'transport', folders: ['transport'] },
  { name: 'auth', folders: ['auth'] },
  { name: 'data', folders: ['data'] },
  { name: 'boot', folders: ['boot'] },
  { name: 'services', folders: ['desktop', 'nubo'] },
  { name: 'workspace', folders: ['workspace'] },
  // The page entries assemble everything; the page-test fixtures stand where a page stands.
  { name: 'pages', folders: ['pages', 'tests-pages'] },
];

/** The folders a file in `layer` may import from: its own layer's and every lower layer's. */
export function foldersBelow(layer) {
  const index = LAYERS.findIndex((entry) => entry.name === layer);
  return LAYERS.slice(0, index + 1).flatMap((entry) => entry.folders);
}

// Tests may reach a real peer in a higher layer (a real database engine under an auth test, say);
// nothing imports a test, so this opens no side door.
export const TEST_FILES = '\\.test\\.(ts|tsx)$';
