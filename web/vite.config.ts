import { defineConfig, runnerImport, searchForWorkspaceRoot, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';

const here = import.meta.dirname;

// The shell's content-security policy lets the pages reach exactly the backends this build configures: the
// origins go, space-separated, to the file KOVA_WEB_ORIGINS_FILE names, which the native build compiles in.
function policyOriginsFile(): Plugin {
  return {
    name: 'kova-policy-origins',
    apply: 'build',
    async closeBundle() {
      const file = process.env.KOVA_WEB_ORIGINS_FILE;
      if (!file) return;
      const settings = Object.fromEntries(Object.entries(process.env).filter(([name]) => name.startsWith('VITE_KOVA_')));
      // The workspace's own configuration code decides the origins, run as the pages would run it.
      const { module } = await runnerImport<typeof import('./transport/policyOrigins')>(resolve(here, 'transport/policyOrigins.ts'), {
        configFile: false,
        root: here,
        logLevel: 'warn',
      });
      writeFileSync(file, `${module.policyOrigins(settings).join(' ')}\n`);
    },
  };
}

// Multi-page build: the workspace page and the widget page. The output is packed into the shell.
export default defineConfig({
  root: here,
  base: '/',
  plugins: [react(), policyOriginsFile()],
  resolve: { alias: { '@': here } },
  // The page database reads the shell's schema script (src/db/schema) as text, also in a checkout
  // without the repository around it.
  server: { fs: { allow: [searchForWorkspaceRoot(here), resolve(here, '../src/db/schema')] } },
  build: {
    outDir: process.env.KOVA_WEB_OUT_DIR ?? resolve(here, 'dist'),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    // The application script is loaded once from the packed assets, after the spinner shows (no network
    // in between); it is expected to grow to a few MB as the workspace fills in.
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      input: {
        index: resolve(here, 'index.html'),
        float: resolve(here, 'float.html'),
      },
    },
  },
});
