import { defineConfig, searchForWorkspaceRoot } from 'vite';
import react from '@vitejs/plugin-react';
import { resolve } from 'node:path';

// Multi-page build: the workspace page and the widget page. The output is packed into the shell.
export default defineConfig({
  root: __dirname,
  base: '/',
  plugins: [react()],
  resolve: { alias: { '@': __dirname } },
  // The page database reads the shell's schema script (src/db/schema) as text, also in a checkout
  // without the repository around it.
  server: { fs: { allow: [searchForWorkspaceRoot(__dirname), resolve(__dirname, '../src/db/schema')] } },
  build: {
    outDir: process.env.KOVA_WEB_OUT_DIR ?? resolve(__dirname, 'dist'),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    rollupOptions: {
      input: {
        index: resolve(__dirname, 'index.html'),
        float: resolve(__dirname, 'float.html'),
      },
    },
  },
});
