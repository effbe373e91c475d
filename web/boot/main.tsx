// Entry of the workspace page. The full boot sequence replaces this minimal mount.
const root = document.getElementById('root');
if (root) root.textContent = 'KovaDesktop';
export {};
