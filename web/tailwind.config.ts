import type { Config } from 'tailwindcss';

// Colours come from the theme variables (HSL triples) so that the "dark" class on the root element
// switches the whole palette at once.
const themed = (name: string) => `hsl(var(--${name}))`;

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
      fontFamily: {
        sans: ['Kova Emoji', 'Inter', 'PingFang TC', 'system-ui', '-apple-system', 'BlinkMacSystemFont', 'Segoe UI', 'sans-serif', 'Noto Color Emoji'],
      },
    },
  },
  plugins: [],
} satisfies Config;
