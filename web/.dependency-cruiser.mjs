// The dependency check: no import against the layer direction (layers.js), no import circle.
import { foldersBelow, LAYERS, TEST_FILES } from './layers.js';

const folderPattern = (folders) => `^(${folders.join('|')})/`;
const allFolders = LAYERS.flatMap((layer) => layer.folders);

const upward = LAYERS.map((layer) => ({
  name: `upward-from-${layer.name}`,
  comment: `${layer.folders.join(', ')} may import only from: ${foldersBelow(layer.name).join(', ')}`,
  severity: 'error',
  from: { path: folderPattern(layer.folders), pathNot: TEST_FILES },
  to: { path: folderPattern(allFolders), pathNot: folderPattern(foldersBelow(layer.name)) },
}));

export default {
  forbidden: [
    ...upward,
    {
      name: 'no-circular',
      comment: 'A circle of imports ties its modules into one: none may change or load without the others.',
      severity: 'error',
      from: {},
      to: { circular: true },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    exclude: { path: '(^|/)(node_modules|dist)/|^\\.\\./' },
    tsConfig: { fileName: 'tsconfig.json' },
    tsPreCompilationDeps: true,
    enhancedResolveOptions: { exportsFields: ['exports'], conditionNames: ['import', 'require', 'node', 'default', 'types'] },
  },
};
