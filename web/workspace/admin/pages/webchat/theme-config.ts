// The widget's colour theme: colours and radii read leniently over their defaults, the shadow and the
// base font size nested as the widget reads them; fields this page does not know are written back.
import { isObj, type Obj } from '@/utilities/values';

export const THEME_COLOURS = ['primaryColor', 'backgroundColor', 'headerBg', 'headerTextColor', 'footerBg', 'customerBubbleBg', 'customerBubbleText', 'agentBubbleBg', 'agentBubbleText'] as const;
type ThemeColour = (typeof THEME_COLOURS)[number];

export interface ThemeConfig extends Record<ThemeColour, string> {
  bubbleRadius: string;
  windowRadius: string;
  shadow: string;
  fontSizeBase: string;
}

export const THEME_DEFAULTS: ThemeConfig = {
  primaryColor: '#1890ff', backgroundColor: '#f5f7fa', headerBg: '#1890ff', headerTextColor: '#ffffff', footerBg: '#f0f5ff', customerBubbleBg: '#ffffff',
  customerBubbleText: '#1f2329', agentBubbleBg: '#1890ff', agentBubbleText: '#ffffff', bubbleRadius: '12', windowRadius: '16', shadow: '0 4px 12px rgba(0,0,0,0.12)', fontSizeBase: '13px',
};

export const SHADOW_PRESETS = { none: 'none', light: '0 4px 12px rgba(0,0,0,0.06)', standard: '0 8px 24px rgba(0,0,0,0.06)', deep: '0 12px 32px rgba(0,0,0,0.12)' } as const;
export type ShadowChoice = keyof typeof SHADOW_PRESETS | 'custom';

export function shadowChoiceOf(shadow: string): ShadowChoice {
  return (Object.keys(SHADOW_PRESETS) as (keyof typeof SHADOW_PRESETS)[]).find((k) => SHADOW_PRESETS[k] === shadow) ?? 'custom';
}

const textOf = (value: unknown, fallback: string) => (typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : fallback);

export function themeOf(json: Obj): ThemeConfig {
  const d = THEME_DEFAULTS;
  const colours = Object.fromEntries(THEME_COLOURS.map((k) => [k, typeof json[k] === 'string' ? json[k] : d[k]])) as Record<ThemeColour, string>;
  return {
    ...colours,
    bubbleRadius: textOf(json.bubbleRadius, d.bubbleRadius),
    windowRadius: textOf(json.windowRadius, d.windowRadius),
    shadow: isObj(json.boxShadow) && typeof json.boxShadow.medium === 'string' ? json.boxShadow.medium : d.shadow,
    fontSizeBase: isObj(json.fontSize) && typeof json.fontSize.base === 'string' ? json.fontSize.base : d.fontSizeBase,
  };
}

export function themeJson(raw: Obj, theme: ThemeConfig): Obj {
  const { shadow, fontSizeBase, ...flat } = theme;
  return { ...raw, ...flat, boxShadow: { ...(isObj(raw.boxShadow) ? raw.boxShadow : {}), medium: shadow }, fontSize: { ...(isObj(raw.fontSize) ? raw.fontSize : {}), base: fontSizeBase } };
}

export const isColour = (value: string) => /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i.test(value.trim());

/** The theme colours that are not colours. */
export const themeProblems = (theme: ThemeConfig): ThemeColour[] => THEME_COLOURS.filter((k) => !isColour(theme[k]));
