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
  },
});
