import { describe, expect, it } from 'vitest';
import { resolveNuboHosting, type NuboHosting } from './nubo-host-mode';

const PAGE = 'kova://localhost';

describe('resolveNuboHosting', () => {
  const cases: [string, { url: string; hostMode?: string }, boolean, NuboHosting][] = [
    ['a page of the program itself', { url: '/nubo/customer-card.html' }, true, 'same-origin-frame'],
    ['the program itself even when asked for a child webview', { url: '/nubo/customer-card.html', hostMode: 'child-webview' }, true, 'same-origin-frame'],
    ['another site', { url: 'http://127.0.0.1:8787/nubo/customer-card.html' }, true, 'cross-origin-frame'],
    ['a listed host', { url: 'http://localhost:9000/app.html' }, true, 'child-webview'],
    ['a subdomain of a listed host, any case', { url: 'https://WWW.Bing.com/search?q=1' }, true, 'child-webview'],
    ['a host that only contains a listed name', { url: 'https://notbing.com/' }, true, 'cross-origin-frame'],
    ['a listed name elsewhere in the address', { url: 'https://example.com/bing.com' }, true, 'cross-origin-frame'],
    ['a listed host outside the shell', { url: 'https://www.bing.com/' }, false, 'cross-origin-frame'],
    ['an item asking for a frame on a listed host', { url: 'https://www.bing.com/', hostMode: 'iframe' }, true, 'cross-origin-frame'],
    ['an item asking for a child webview', { url: 'https://apps.example.com/', hostMode: 'child-webview' }, true, 'child-webview'],
    ['a script address asking for a child webview', { url: 'javascript:alert(1)', hostMode: 'child-webview' }, true, 'cross-origin-frame'],
    ['a local file on a listed host', { url: 'file://localhost/etc/passwd' }, true, 'cross-origin-frame'],
    ['an address that does not parse', { url: 'http://[bad' }, true, 'cross-origin-frame'],
  ];
  it.each(cases)('%s', (_name, item, inShell, expected) => {
    expect(resolveNuboHosting(item, { inShell, pageOrigin: PAGE })).toBe(expected);
  });
});
