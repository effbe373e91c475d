// The website chat widget's settings as the backend stores them: four JSON texts of the service number's
// WebChat record. Each text is read leniently (a field counts only with the expected type, else its
// default) and written back over what was read, so fields this page does not know survive a save.
import { isObj, type Obj } from '@/utilities/values';
import { ruleOf, type MonitorRule } from './monitor-rules';
import { isColour, themeJson, themeOf, type ThemeConfig } from './theme-config';

export const FEATURE_FLAGS = ['hideInputWhenAiServing', 'autoSendNextDayGreeting', 'showVoiceButton', 'showMoreMenu', 'showAttachmentButton', 'showCloseButton'] as const;
export type FeatureFlag = (typeof FEATURE_FLAGS)[number];

export const POSITIONS = ['left-bottom', 'right-bottom'] as const;
export const BUTTON_SIZES = ['small', 'medium', 'large'] as const;
export const ANIMATIONS = ['none', 'pulse', 'bounce', 'shake'] as const;
export const BUTTON_DIAMETER: Record<ButtonSize, number> = { small: 50, medium: 60, large: 70 };
type Position = (typeof POSITIONS)[number];
type ButtonSize = (typeof BUTTON_SIZES)[number];
type Animation = (typeof ANIMATIONS)[number];

export interface FeatureConfig {
  flags: Record<FeatureFlag, boolean>;
  nextDayGreetingContent: string;
  serviceTermsConfig: { enabled: boolean; title: string; version: string; content: string; agreeButtonText: string; cancelButtonText: string };
  aboutConfig: { title: string; versionDescription: string };
  postMessageConfig: { enabled: boolean };
}

export interface FloatWindow {
  position: Position;
  buttonSize: ButtonSize;
  badgeColor: string;
  animation: Animation;
  bottomOffset: number;
  rightOffset: number;
  leftOffset: number;
  /** The icon stored with the button (an http(s) address), else empty. */
  iconUrl: string;
}

export interface WebchatSettings {
  serviceNumberId: string;
  webchatUrl: string;
  headerImageUrl: string;
  sourceThemeId: string;
  sourceThemeName: string;
  feature: FeatureConfig;
  floating: FloatWindow;
  rules: MonitorRule[];
  theme: ThemeConfig;
  /** The JSON as read, written back under what this page edits. */
  raw: { theme: Obj; floating: Obj; feature: Obj };
}

const FLAG_DEFAULTS: Record<FeatureFlag, boolean> = {
  hideInputWhenAiServing: false, autoSendNextDayGreeting: true, showVoiceButton: true, showMoreMenu: true, showAttachmentButton: true, showCloseButton: true,
};

export function defaultFeature(): FeatureConfig {
  return {
    flags: { ...FLAG_DEFAULTS },
    nextDayGreetingContent: '您好。',
    serviceTermsConfig: { enabled: false, title: '服務條款確認', version: 'v1', content: '請先閱讀服務條款。', agreeButtonText: '同意', cancelButtonText: '' },
    aboutConfig: { title: '關於 WebChat', versionDescription: '目前為 Kova 生態的 WebChat 渠道，協助訪客快速進線並與服務團隊展開即時對話。' },
    postMessageConfig: { enabled: false },
  };
}

/** A JSON text's value, or none for an empty or broken text. */
function parsed(value: unknown): unknown {
  if (typeof value !== 'string' || !value.trim()) return undefined;
  try {
    return JSON.parse(value);
  } catch {
    return undefined;
  }
}
const objectOf = (value: unknown): Obj => { const v = parsed(value); return isObj(v) ? v : {}; };
const textOr = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);
const boolOr = (value: unknown, fallback: boolean) => (typeof value === 'boolean' ? value : fallback);
const numberOr = (value: unknown, fallback: number) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);
const oneOf = <T extends string>(options: readonly T[], value: unknown, fallback: T): T => (options.includes(value as T) ? (value as T) : fallback);
const urlOf = (value: unknown) => (isObj(value) && typeof value.url === 'string' ? value.url : '');

function featureOf(json: Obj): FeatureConfig {
  const d = defaultFeature();
  const terms = isObj(json.serviceTermsConfig) ? json.serviceTermsConfig : {};
  const about = isObj(json.aboutConfig) ? json.aboutConfig : {};
  const post = isObj(json.postMessageConfig) ? json.postMessageConfig : {};
  return {
    flags: Object.fromEntries(FEATURE_FLAGS.map((f) => [f, boolOr(json[f], d.flags[f])])) as Record<FeatureFlag, boolean>,
    nextDayGreetingContent: textOr(json.nextDayGreetingContent, d.nextDayGreetingContent),
    serviceTermsConfig: Object.fromEntries(Object.entries(d.serviceTermsConfig).map(([k, v]) => [k, typeof v === 'boolean' ? boolOr(terms[k], v) : textOr(terms[k], v)])) as FeatureConfig['serviceTermsConfig'],
    aboutConfig: { title: textOr(about.title, d.aboutConfig.title), versionDescription: textOr(about.versionDescription, d.aboutConfig.versionDescription) },
    postMessageConfig: { enabled: boolOr(post.enabled, false) },
  };
}

function floatingOf(json: Obj): FloatWindow {
  return {
    position: oneOf(POSITIONS, json.position, 'right-bottom'),
    buttonSize: oneOf(BUTTON_SIZES, json.buttonSize ?? json.size, 'medium'),
    badgeColor: textOr(json.badgeColor ?? json.themeColor, '#1890ff'),
    animation: oneOf(ANIMATIONS, json.animation, 'none'),
    bottomOffset: numberOr(json.bottomOffset, 20),
    rightOffset: numberOr(json.rightOffset, 20),
    leftOffset: numberOr(json.leftOffset, 20),
    iconUrl: urlOf(json.headerImage) || textOr(json.avatarUrl, ''),
  };
}

/** The settings of a `ServiceNumberWebchatItem` answer (none yet gives the defaults). */
export function webchatSettingsOf(serviceNumberId: string, record: unknown): WebchatSettings {
  const r = isObj(record) ? record : {};
  const rules = parsed(r.monitorRulesJson);
  const raw = { theme: objectOf(r.themeConfigJson), floating: objectOf(r.floatWindowJson), feature: objectOf(r.featureConfigJson) };
  return {
    serviceNumberId: textOr(r.serviceNumberId, '') || serviceNumberId,
    webchatUrl: textOr(r.webchatUrl, '').trim(),
    headerImageUrl: textOr(r.serviceNumberHeaderImageUrl, ''),
    sourceThemeId: textOr(r.sourceThemeId, ''),
    sourceThemeName: textOr(r.sourceThemeName, ''),
    feature: featureOf(raw.feature),
    floating: floatingOf(raw.floating),
    rules: Array.isArray(rules) ? rules.map(ruleOf) : [],
    theme: themeOf(raw.theme),
    raw,
  };
}

function featureJson(settings: WebchatSettings): Obj {
  const f = settings.feature;
  return { ...settings.raw.feature, ...f.flags, nextDayGreetingContent: f.nextDayGreetingContent, serviceTermsConfig: f.serviceTermsConfig, aboutConfig: f.aboutConfig, postMessageConfig: f.postMessageConfig };
}

/** A feature configuration equal to the defaults is not customised and is stored as empty text. */
export function featureText(settings: WebchatSettings): string {
  const json = featureJson(settings);
  const defaults = featureJson({ ...settings, raw: { ...settings.raw, feature: {} }, feature: defaultFeature() });
  return JSON.stringify(json) === JSON.stringify(defaults) ? '' : JSON.stringify(json);
}

const isWebAddress = (value: string) => /^https?:\/\//i.test(value.trim());

/**
 * The save request; the stored icon travels along when it is a web address and no new icon file replaces
 * it (the file goes as an upload beside the request).
 */
export function saveRequestOf(settings: WebchatSettings, { newIcon = false } = {}): Obj {
  const { iconUrl, ...floating } = settings.floating;
  const icon = !newIcon && isWebAddress(iconUrl) ? { headerImage: { url: iconUrl }, avatarUrl: iconUrl } : {};
  // The icon read is written back only as above; the new file's address is the backend's to set.
  const { headerImage: _headerImage, avatarUrl: _avatarUrl, ...kept } = settings.raw.floating;
  return {
    serviceNumberId: settings.serviceNumberId,
    themeConfigJson: JSON.stringify(themeJson(settings.raw.theme, settings.theme)),
    floatWindowJson: JSON.stringify({ ...kept, ...floating, ...icon }),
    monitorRulesJson: JSON.stringify(settings.rules),
    featureConfigJson: featureText(settings),
    ...(settings.sourceThemeId ? { sourceThemeId: settings.sourceThemeId } : {}),
  };
}

export type FloatingProblem = 'color' | 'offset';

/** What stops the button's settings from being saved, by field. */
export function floatingProblems(floating: FloatWindow): Partial<Record<'badgeColor' | 'bottomOffset' | 'sideOffset', FloatingProblem>> {
  const out: Partial<Record<'badgeColor' | 'bottomOffset' | 'sideOffset', FloatingProblem>> = {};
  if (!isColour(floating.badgeColor)) out.badgeColor = 'color';
  const offsetOk = (n: number) => Number.isInteger(n) && n >= 0 && n <= 2000;
  if (!offsetOk(floating.bottomOffset)) out.bottomOffset = 'offset';
  if (!offsetOk(floating.position === 'left-bottom' ? floating.leftOffset : floating.rightOffset)) out.sideOffset = 'offset';
  return out;
}
