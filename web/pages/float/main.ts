// Entry of the floating widget page.
const root = document.getElementById('float-root');
if (root) root.textContent = '0';
export {};
