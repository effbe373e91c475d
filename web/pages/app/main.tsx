// Entry of the workspace page.
import '@/assets/styles/index.css';
import { createRoot } from 'react-dom/client';
import { startApp } from '@/boot/entry';

const container = document.getElementById('root');
if (container) void startApp(createRoot(container), () => import('./bootstrap-app'));
