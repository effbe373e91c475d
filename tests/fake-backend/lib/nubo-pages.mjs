// The mini-app pages this backend serves so the desktop can host a mini-app of another origin: the SDK, the
// demonstration customer card and the SDK playground, read from the web workspace's packed copies (one source for both).
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';

const ROOT = fileURLToPath(new URL('../../../web/public/nubo/', import.meta.url));
const PAGES = {
  '/nubo/nubo.js': 'text/javascript; charset=utf-8',
  '/nubo/customer-card.html': 'text/html; charset=utf-8',
  '/nubo/customer-card.js': 'text/javascript; charset=utf-8',
  '/nubo/playground.html': 'text/html; charset=utf-8',
  '/nubo/playground.js': 'text/javascript; charset=utf-8',
};

/** The page for a GET of one of the served paths; null for any other request. */
export async function nuboPage(method, pathname) {
  const type = PAGES[pathname];
  if (method !== 'GET' || !type) return null;
  return { type, body: await readFile(ROOT + pathname.slice('/nubo/'.length)) };
}
