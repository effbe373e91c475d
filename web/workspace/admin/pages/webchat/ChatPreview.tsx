// The chat window as visitors will see it with the theme being edited: header, one message each way and
// the input bar, drawn with the theme's colours, radii, shadow and base font size as they are typed.
import { Send } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { isColour, THEME_DEFAULTS, type ThemeConfig } from './theme-config';

/** A colour as typed, or its default while it is not a colour yet. */
const colour = (theme: ThemeConfig, key: keyof ThemeConfig) => (isColour(theme[key]) ? theme[key] : THEME_DEFAULTS[key]);
/** A radius in px; a radius that is not a number draws as its default. */
const radius = (value: string, fallback: string) => `${Number.isFinite(Number(value)) && value.trim() ? Number(value) : Number(fallback)}px`;

export function ChatPreview({ theme, title }: { theme: ThemeConfig; title: string }) {
  const { t } = useTranslation('tenant');
  const bubble = radius(theme.bubbleRadius, THEME_DEFAULTS.bubbleRadius);
  return (
    <div
      className="mx-auto flex w-72 flex-col overflow-hidden border"
      style={{ background: colour(theme, 'backgroundColor'), borderRadius: radius(theme.windowRadius, THEME_DEFAULTS.windowRadius), boxShadow: theme.shadow, fontSize: theme.fontSizeBase }}
      aria-label={t('webchat.theme.chatPreview')}
      data-testid="tenant-webchat-chat-preview"
    >
      <div className="px-3 py-2 font-semibold" style={{ background: colour(theme, 'headerBg'), color: colour(theme, 'headerTextColor') }} data-testid="tenant-webchat-chat-preview-header">
        {title}
      </div>
      <div className="flex flex-col gap-2 p-3">
        <p className="max-w-[80%] self-start px-3 py-2" style={{ background: colour(theme, 'agentBubbleBg'), color: colour(theme, 'agentBubbleText'), borderRadius: bubble }}>
          {t('webchat.theme.previewAgentMessage')}
        </p>
        <p className="max-w-[80%] self-end px-3 py-2" style={{ background: colour(theme, 'customerBubbleBg'), color: colour(theme, 'customerBubbleText'), borderRadius: bubble }}>
          {t('webchat.theme.previewCustomerMessage')}
        </p>
      </div>
      <div className="flex items-center gap-2 px-3 py-2" style={{ background: colour(theme, 'footerBg') }}>
        <span className="flex-1 rounded border bg-white px-2 py-1 text-slate-400">{t('webchat.theme.previewInputPlaceholder')}</span>
        <span className="rounded px-2 py-1 text-white" style={{ background: colour(theme, 'primaryColor') }} aria-label={t('webchat.theme.previewSendAria')}>
          <Send className="h-3 w-3" aria-hidden="true" />
        </span>
      </div>
    </div>
  );
}
