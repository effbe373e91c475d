// What the administrator hands out for the website chat widget: the share link and the code a website
// pastes in to load the widget.
import type { FloatWindow } from './webchat-settings';

export type LoginMode = 'anonymous' | 'mobile';

/** The share link: the backend's address with the widget's parameters; none without a usable address. */
export function shareLinkOf(webchatUrl: string, serviceNumberId: string, mode: LoginMode): string | null {
  if (!webchatUrl.trim()) return null;
  let url: URL;
  try {
    url = new URL(webchatUrl.trim());
  } catch {
    return null;
  }
  const defaults: [string, string][] = [['id', serviceNumberId], ['action', 'service'], ['customData', 'default']];
  for (const [key, value] of defaults) if (!url.searchParams.has(key)) url.searchParams.set(key, value);
  url.searchParams.set('loginMode', mode);
  return url.toString();
}

export interface EmbedInput {
  webchatUrl: string;
  serviceNumberId: string;
  floating: FloatWindow;
  /** The floating icon, else the service number's header image, else empty. */
  icon: string;
  mode: LoginMode;
  apiBaseUrl: string;
  scriptUrl: string;
}

/** JSON that cannot close the script element it sits in, whatever the texts hold. */
const scriptSafe = (value: unknown) => JSON.stringify(value, null, 2).replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');

/** The embed code; none without a WebChat address. */
export function embedCodeOf(input: EmbedInput): string | null {
  if (!input.webchatUrl.trim()) return null;
  const { floating } = input;
  const left = floating.position === 'left-bottom';
  const config = {
    hostUrl: input.webchatUrl.trim(),
    id: input.serviceNumberId,
    tenantCode: '',
    action: 'service',
    position: left ? 'bottom-left' : 'bottom-right',
    bottomOffset: floating.bottomOffset,
    ...(left ? { leftOffset: floating.leftOffset } : { rightOffset: floating.rightOffset }),
    monitorConfigUrl: `${input.apiBaseUrl.replace(/\/+$/, '')}/tenant/servicenumber/webchat/v1/monitor-rules/${encodeURIComponent(input.serviceNumberId)}`,
    monitorRequestMethod: 'POST',
    buttonSize: floating.buttonSize,
    loginMode: input.mode,
    animation: floating.animation,
    badgeColor: floating.badgeColor,
    ...(input.icon ? { icon: input.icon } : {}),
  };
  return [
    '<!-- Kova WebChat -->',
    '<script>',
    '(function (w, d, s, id, src) {',
    '  w.KovaWebChat = w.KovaWebChat || function () { (w.KovaWebChat.q = w.KovaWebChat.q || []).push(arguments); };',
    '  w.KovaWebChat.l = +new Date();',
    `  w.KovaWebChatConfig = ${scriptSafe(config).replace(/\n/g, '\n  ')};`,
    '  var js = d.createElement(s); js.id = id; js.async = true; js.src = src;',
    '  var first = d.getElementsByTagName(s)[0]; first.parentNode.insertBefore(js, first);',
    `})(window, document, 'script', 'KovaWebChat', ${scriptSafe(input.scriptUrl)});`,
    '</script>',
  ].join('\n');
}
