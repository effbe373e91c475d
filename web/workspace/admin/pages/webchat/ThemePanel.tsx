// "主題樣式": a system theme to start from, the widget's colours, radii, shadow and base font size as fields,
// and the chat window drawn live with them.
import { useTranslation } from 'react-i18next';
import { Field } from '../Field';
import { ChatPreview } from './ChatPreview';
import { SHADOW_PRESETS, THEME_DEFAULTS, isColour, shadowChoiceOf, type ShadowChoice, type ThemeConfig } from './theme-config';
import type { ThemeChoice } from './webchat-themes';

const input = 'w-full rounded-md border px-2 py-1.5 text-sm';
const GROUPS = [
  ['paletteBase', ['primaryColor', 'backgroundColor']],
  ['paletteBubble', ['customerBubbleBg', 'customerBubbleText', 'agentBubbleBg', 'agentBubbleText']],
  ['paletteInterface', ['headerBg', 'headerTextColor', 'footerBg']],
] as const;
const SHADOWS: ShadowChoice[] = ['none', 'light', 'standard', 'deep', 'custom'];

interface Props {
  theme: ThemeConfig;
  /** The system themes offered, and the one the settings come from (empty: none). */
  choices: ThemeChoice[];
  sourceThemeId: string;
  /** The preview window's title: the team's name. */
  title: string;
  editable: boolean;
  onChange(theme: ThemeConfig): void;
  onChoose(themeId: string): void;
}

export function ThemePanel({ theme, choices, sourceThemeId, title, editable, onChange, onChoose }: Props) {
  const { t } = useTranslation('tenant');
  const set = <K extends keyof ThemeConfig>(key: K, value: ThemeConfig[K]) => onChange({ ...theme, [key]: value });
  const shadow = shadowChoiceOf(theme.shadow);
  const chooseShadow = (choice: ShadowChoice) => set('shadow', choice === 'custom' ? theme.shadow || SHADOW_PRESETS.standard : SHADOW_PRESETS[choice]);
  const text = (key: 'bubbleRadius' | 'windowRadius' | 'fontSizeBase') => (
    <Field key={key} label={t(`webchat.theme.fields.${key}`)}>
      <input className={input} value={theme[key]} disabled={!editable} onChange={(e) => set(key, e.target.value)} data-testid={`tenant-webchat-theme-${key}`} />
    </Field>
  );
  return (
    <div className="grid gap-3" data-testid="tenant-webchat-theme">
      <h4 className="text-sm font-semibold text-slate-700">{t('webchat.theme.title')}</h4>
      <Field label={t('webchat.theme.selectSystemTheme')}>
        <select className={input} value={sourceThemeId} disabled={!editable} onChange={(e) => e.target.value && onChoose(e.target.value)} data-testid="tenant-webchat-theme-source">
          <option value="" disabled>{t('webchat.theme.selectPlaceholder')}</option>
          {choices.map((c) => <option key={c.id} value={c.id}>{c.name}</option>)}
        </select>
      </Field>
      {GROUPS.map(([group, keys]) => (
        <section key={group} className="grid gap-2">
          <h5 className="text-xs font-semibold text-slate-600">{t(`webchat.theme.${group}`)}</h5>
          <div className="grid grid-cols-2 gap-2">
            {keys.map((key) => (
              <Field key={key} label={t(`webchat.theme.fields.${key}`)} problem={isColour(theme[key]) ? undefined : t('webchat.validation.color')}>
                <div className="flex gap-1">
                  <input type="color" aria-label={t(`webchat.theme.fields.${key}`)} className="h-8 w-8 shrink-0 rounded border" value={isColour(theme[key]) && theme[key].length === 7 ? theme[key] : THEME_DEFAULTS[key]} disabled={!editable} onChange={(e) => set(key, e.target.value)} />
                  <input className={input} value={theme[key]} disabled={!editable} onChange={(e) => set(key, e.target.value)} data-testid={`tenant-webchat-theme-${key}`} />
                </div>
              </Field>
            ))}
          </div>
        </section>
      ))}
      <h5 className="text-xs font-semibold text-slate-600">{t('webchat.theme.radiusShadowTitle')}</h5>
      <div className="grid grid-cols-2 gap-2">
        {text('bubbleRadius')}
        {text('windowRadius')}
      </div>
      <Field label={t('webchat.theme.chatShadow')}>
        <select className={input} value={shadow} disabled={!editable} onChange={(e) => chooseShadow(SHADOWS.find((s) => s === e.target.value) ?? 'custom')} data-testid="tenant-webchat-theme-shadow">
          {SHADOWS.map((s) => <option key={s} value={s}>{t(`webchat.theme.shadow.${s}`)}</option>)}
        </select>
      </Field>
      {shadow === 'custom' ? (
        <Field label={t('webchat.theme.customShadow')}>
          <input className={input} value={theme.shadow} disabled={!editable} onChange={(e) => set('shadow', e.target.value)} />
        </Field>
      ) : null}
      <h5 className="text-xs font-semibold text-slate-600">{t('webchat.theme.fontTitle')}</h5>
      {text('fontSizeBase')}
      <h5 className="text-xs font-semibold text-slate-600">{t('webchat.theme.chatPreview')}</h5>
      <ChatPreview theme={theme} title={title} />
    </div>
  );
}
