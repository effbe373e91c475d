// The workspace's lint: faults the type checker cannot see (promises left floating or handed where
// nothing awaits them), the rules of hooks, screen text outside the translation catalogue, and
// imports against the layer direction (layers.js; the dependency check also finds import circles).
import js from '@eslint/js';
import boundaries from 'eslint-plugin-boundaries';
import react from 'eslint-plugin-react';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';
import { foldersBelow, LAYERS } from './layers.js';

const here = import.meta.dirname;
const TESTS = ['**/*.test.{ts,tsx}', 'tests-pages/**', '**/testing/**'];

/** The layers a layer may import from: itself and every layer below it. */
const layersBelow = (name) => LAYERS.filter((layer) => foldersBelow(name).includes(layer.folders[0])).map((layer) => layer.name);

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'public/**'] },
  {
    files: ['**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: {
      globals: { ...globals.browser, ...globals.node },
      parserOptions: { projectService: true, tsconfigRootDir: here },
    },
    plugins: { 'react-hooks': reactHooks, boundaries },
    settings: {
      'import/resolver': { typescript: { project: `${here}/tsconfig.json` } },
      'boundaries/root-path': here,
      'boundaries/elements': LAYERS.flatMap((layer) => layer.folders.map((folder) => ({ type: layer.name, pattern: folder, partialMatch: false }))),
      'boundaries/files': [{ pattern: '**/*.test.{ts,tsx}', category: 'test' }],
    },
    rules: {
      '@typescript-eslint/no-floating-promises': 'error',
      '@typescript-eslint/no-misused-promises': 'error',
      // A leading underscore marks what is left unused on purpose (a rest sibling, a fixed parameter).
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', ignoreRestSiblings: true }],
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      'boundaries/dependencies': [
        'error',
        {
          default: 'disallow',
          policies: [
            ...LAYERS.map((layer) => ({ from: { element: { type: layer.name } }, allow: { to: { element: { types: layersBelow(layer.name) } } } })),
            // A test may use a real peer from any layer; nothing imports a test.
            { from: { file: { categories: 'test' } }, allow: { to: { element: { types: LAYERS.map((layer) => layer.name) } } } },
          ],
        },
      ],
    },
  },
  {
    // Text on screen comes from the translation catalogue; symbols and names that read the same in
    // every language may stand as they are.
    files: ['**/*.tsx'],
    ignores: TESTS,
    plugins: { react },
    rules: {
      'react/jsx-no-literals': [
        'error',
        { noStrings: false, ignoreProps: true, allowedStrings: ['%', '(', ')', '·', '×', '…', '▶', '○', '●', '⚠', '✕', 'BOT', 'LINE', 'VIP'] },
      ],
    },
  },
);
