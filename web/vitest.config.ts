import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

const here = import.meta.dirname;

export default defineConfig({
  plugins: [react()],
  resolve: { alias: { '@': here } },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**', 'tests-pages/**'],
    setupFiles: ['./vitest.setup.ts'],
    // Many suites start the loopback development backend or a real socket server; on a busy
    // machine that alone can take longer than the defaults. These are bounds, not expectations.
    testTimeout: 30_000,
    hookTimeout: 60_000,
  },
});
