import type { Config } from 'tailwindcss';

// Colours come from the theme variables (HSL triples) so that the "dark" class on the root element
// switches the whole palette at once.
const themed = (name: string) => `hsl(var(--${name}))`;

const fontStack = (script: 'TC' | 'SC') => [
  'Kova Emoji',
  'Inter',
  `PingFang ${script}`,
  'system-ui',
  '-apple-system',
  'BlinkMacSystemFont',
  'Segoe UI',
  `Noto Sans CJK ${script}`,
  'sans-serif',
  'Noto Color Emoji',
];

export default {
  darkMode: 'class',
  content: ['./index.html', './float.html', './{boot,workspace,pages,auth,data,desktop,nubo,utilities,i18n,transport,ui,shell,framework}/**/*.{ts,tsx}'],
  theme: {
    extend: {
      colors: {
        border: themed('border'),
        input: themed('input'),
        ring: themed('ring'),
        background: themed('background'),
        foreground: themed('foreground'),
        primary: { DEFAULT: themed('primary'), foreground: themed('primary-foreground') },
        secondary: { DEFAULT: themed('secondary'), foreground: themed('secondary-foreground') },
        destructive: { DEFAULT: themed('destructive'), foreground: themed('destructive-foreground') },
        muted: { DEFAULT: themed('muted'), foreground: themed('muted-foreground') },
        accent: { DEFAULT: themed('accent'), foreground: themed('accent-foreground') },
        popover: { DEFAULT: themed('popover'), foreground: themed('popover-foreground') },
        card: { DEFAULT: themed('card'), foreground: themed('card-foreground') },
        'input-background': 'var(--input-background)',
      },
      borderRadius: {
        lg: 'var(--radius)',
        md: 'calc(var(--radius) - 2px)',
        sm: 'calc(var(--radius) - 4px)',
      },
      // The Chinese face by the document's language (the base styles switch on it): without one named,
      // fontconfig answers a Han character from whichever CJK face it ranks first (on Debian the Japanese
      // one), and Traditional and Simplified texts come out in mixed glyph forms. Traditional is the
      // default, for English screens too (the team's own words). The emoji face stays first so no text
      // face's outline emoji win over the colour ones.
      fontFamily: {
        sans: fontStack('TC'),
        'sans-sc': fontStack('SC'),
      },
    },
  },
  plugins: [],
} satisfies Config;
