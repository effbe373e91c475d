import { defineConfig, searchForWorkspaceRoot } from 'vite';
import react from '@vitejs/plugin-react';
import { resolve } from 'node:path';

const here = import.meta.dirname;

// Multi-page build: the workspace page and the widget page. The output is packed into the shell.
export default defineConfig({
  root: here,
  base: '/',
  plugins: [react()],
  resolve: { alias: { '@': here } },
  // The page database reads the shell's schema script (src/db/schema) as text, also in a checkout
  // without the repository around it.
  server: { fs: { allow: [searchForWorkspaceRoot(here), resolve(here, '../src/db/schema')] } },
  build: {
    outDir: process.env.KOVA_WEB_OUT_DIR ?? resolve(here, 'dist'),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    rollupOptions: {
      input: {
        index: resolve(here, 'index.html'),
        float: resolve(here, 'float.html'),
      },
    },
  },
});
