// "WebChat 設定": the chat widget a team embeds in its own website. The page shows what the backend holds,
// saves the whole settings at once and reads them back; a refused save keeps the edits and shows the
// backend's reason. The share link and the embed code are built from the backend's WebChat address and
// offered only while nothing is left unsaved, so what is copied is what the widget will load.
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { appConfig } from '@/transport/appConfig';
import { webchatScriptUrl } from '@/transport/buildSettings';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import type { AdminPageProps } from '../../admin-page-props';
import { adminCall, failureText } from '../../admin-calls';
import { FormSkeleton } from '../FormSkeleton';
import { PageHeader } from '../PageHeader';
import { FeaturePanel } from './FeaturePanel';
import { FloatingPanel } from './FloatingPanel';
import type { MonitorRule } from './monitor-rules';
import { RulesPanel } from './RulesPanel';
import { themeProblems } from './theme-config';
import { ThemePanel } from './ThemePanel';
import { EmbedCode, ShareLink } from './SharePanel';
import { embedCodeOf, shareLinkOf, type LoginMode } from './webchat-embed';
import { floatingProblems, saveRequestOf, webchatSettingsOf, type WebchatSettings } from './webchat-settings';
import { chosenTheme, themeChoicesOf } from './webchat-themes';
import { useIconChoice } from './use-icon-choice';

type Panel = 'feature' | 'floating' | 'theme' | 'rules';
const PANELS: Panel[] = ['feature', 'floating', 'theme', 'rules'];
const EDITING_ROLES = ['owner', 'secretary'];

export function WebchatTab({ team }: AdminPageProps) {
  const { t } = useTranslation('tenant');
  const id = team.serviceNumberId;
  const [loaded, setLoaded] = useState<WebchatSettings | null>(null);
  const [draft, setDraft] = useState<WebchatSettings | null>(null);
  const [loadError, setLoadError] = useState(false);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState('');
  const [panel, setPanel] = useState<Panel>('feature');
  const [mode, setMode] = useState<LoginMode>('anonymous');
  const [showEmbed, setShowEmbed] = useState(false);
  const [themes, setThemes] = useState<unknown[]>([]);
  const { icon, problem: iconProblem, choose: chooseIcon, clear: clearIcon } = useIconChoice(t('settingsTab.profile.notImage'));

  const load = useCallback(async () => {
    const [record, list] = await Promise.all([
      adminCall('getServiceNumberWebchat', id),
      // Without the theme list the page still edits everything else.
      adminCall<{ items: unknown[] }>('listServiceNumberWebchatThemes').catch((error: unknown) => {
        console.warn('[Tenant] webchat theme list failed', error);
        return { items: [] };
      }),
    ]);
    const settings = webchatSettingsOf(id, record);
    setThemes(list.items);
    setLoaded(settings);
    setDraft(settings);
    clearIcon();
  }, [id, clearIcon]);

  useEffect(() => {
    if (!id) return;
    load().catch((error: unknown) => {
      console.warn('[Tenant] webchat settings load failed', error);
      setLoadError(true);
    });
  }, [id, load]);

  if (!id) return <p className="p-4 text-sm text-slate-500">{t('webchat.error.missingServiceNumber')}</p>;
  if (loadError) return <p className="p-4 text-sm text-red-600" role="alert">{t('webchat.error.loadFailed')}</p>;

  /** The page's head with its two buttons (both off until the settings are read), and the strip of its parts. */
  const frame = (actions: { embedOff: boolean; saveOff: boolean; onSave(): void }) => ({
    header: (
      <PageHeader title={t('webchat.header.title')} description={t('webchat.header.description')}>
        <div className="flex shrink-0 gap-2">
          <button type="button" className={buttonVariants({ variant: 'outline', size: 'sm' })} disabled={actions.embedOff} onClick={() => setShowEmbed(!showEmbed)} data-testid="tenant-webchat-embed-open">
            {t('webchat.integration.title')}
          </button>
          <button type="button" className={buttonVariants({ size: 'sm' })} disabled={actions.saveOff} onClick={actions.onSave} data-testid="tenant-webchat-save">
            {t('webchat.actions.saveSettings')}
          </button>
        </div>
      </PageHeader>
    ),
    // A tab that does not fit moves to a second row whole; its name never breaks inside (Chinese breaks anywhere).
    strip: (
      <div className="flex flex-wrap gap-1 border-b" role="tablist">
        {PANELS.map((p) => (
          <button key={p} type="button" role="tab" aria-selected={panel === p} className={cn('whitespace-nowrap px-3 py-1.5 text-sm', panel === p ? 'border-b-2 border-blue-600 font-medium text-blue-700' : 'text-slate-500')} onClick={() => setPanel(p)} data-testid={`tenant-webchat-panel-${p}`}>
            {t(`webchat.tabs.${p}`)}
          </button>
        ))}
      </div>
    ),
  });

  // Until the settings are read, the head and the parts show with their buttons off; nothing half-read is saved.
  if (!draft || !loaded) {
    const waiting = frame({ embedOff: true, saveOff: true, onSave: () => undefined });
    return (
      <div className="space-y-4 p-4" data-testid="tenant-webchat-frame">
        {waiting.header}
        {waiting.strip}
        <FormSkeleton label={t('webchat.loading')} testId="tenant-webchat-loading" />
      </div>
    );
  }

  const editable = team.role === undefined || EDITING_ROLES.includes(team.role);
  const changed = icon !== null || JSON.stringify(saveRequestOf(draft)) !== JSON.stringify(saveRequestOf(loaded));
  const invalid = Object.keys(floatingProblems(draft.floating)).length > 0 || themeProblems(draft.theme).length > 0;
  const edit = (next: WebchatSettings) => {
    setFailure('');
    setDraft(next);
  };

  const chooseTheme = async (themeId: string) => {
    try {
      const chosen = chosenTheme(themeId, await adminCall('getServiceNumberWebchatTheme', themeId));
      edit({ ...draft, theme: chosen.theme, raw: { ...draft.raw, theme: chosen.raw }, sourceThemeId: chosen.id, sourceThemeName: chosen.name });
    } catch (error) {
      console.warn('[Tenant] webchat theme load failed', error);
      setFailure(failureText(error, t('webchat.error.loadFailed')));
    }
  };

  const save = async () => {
    setSaving(true);
    setFailure('');
    try {
      await adminCall('saveServiceNumberWebchat', saveRequestOf(draft, { newIcon: icon !== null }), icon?.file ?? null);
      await load();
      toast.success(t('webchat.toast.saveSuccess'));
    } catch (error) {
      console.warn('[Tenant] webchat settings save failed', error);
      setFailure(failureText(error, t('webchat.error.saveFailed')));
    } finally {
      setSaving(false);
    }
  };

  // A rule change is saved at once with the rest of the settings, which then count as loaded.
  const saveRules = async (rules: MonitorRule[]): Promise<boolean> => {
    const next = { ...draft, rules };
    setSaving(true);
    setFailure('');
    try {
      await adminCall('saveServiceNumberWebchat', saveRequestOf(next));
      setLoaded(next);
      setDraft(next);
      toast.success(t('webchat.toast.saveSuccess'));
      return true;
    } catch (error) {
      console.warn('[Tenant] webchat rules save failed', error);
      setFailure(failureText(error, t('webchat.error.saveFailed')));
      return false;
    } finally {
      setSaving(false);
    }
  };

  // What is shared is always built from the saved settings.
  const link = shareLinkOf(loaded.webchatUrl, loaded.serviceNumberId, mode);
  const savedIcon = loaded.floating.iconUrl || loaded.headerImageUrl;
  const code = embedCodeOf({ webchatUrl: loaded.webchatUrl, serviceNumberId: loaded.serviceNumberId, floating: loaded.floating, icon: savedIcon, mode, apiBaseUrl: appConfig.apiBaseUrl, scriptUrl: webchatScriptUrl() });
  const iconText = team.tenantName.trim().slice(0, 2) || t('webchat.preview.teamFallback');
  const choices = themeChoicesOf(themes, draft.sourceThemeId, draft.sourceThemeName);
  const sourceName = choices.find((c) => c.id === draft.sourceThemeId)?.name ?? draft.sourceThemeName;

  const shown = frame({ embedOff: !loaded.webchatUrl || changed, saveOff: !editable || !changed || invalid || saving, onSave: () => void save() });
  return (
    <div className="space-y-4 p-4" data-testid="tenant-webchat-tab" data-changed={changed ? 'true' : 'false'}>
      {shown.header}
      {sourceName ? <p className="text-xs text-slate-500" data-testid="tenant-webchat-theme-source-name">{t('webchat.theme.currentSource', { name: sourceName })}</p> : null}
      {failure ? <p className="text-sm text-red-600" role="alert" data-testid="tenant-webchat-failure">{failure}</p> : null}
      {showEmbed && !changed ? <EmbedCode code={code} /> : null}
      <ShareLink link={link} mode={mode} onMode={setMode} />
      {shown.strip}
      {panel === 'feature' ? <FeaturePanel feature={draft.feature} editable={editable} onChange={(feature) => edit({ ...draft, feature })} /> : null}
      {panel === 'floating' ? (
        <FloatingPanel
          floating={draft.floating}
          icon={icon?.picture || draft.floating.iconUrl || draft.headerImageUrl}
          iconText={iconText}
          iconProblem={iconProblem}
          editable={editable}
          onChange={(floating) => edit({ ...draft, floating })}
          onIconFile={(file) => void chooseIcon(file)}
        />
      ) : null}
      {panel === 'theme' ? (
        <ThemePanel theme={draft.theme} choices={choices} sourceThemeId={draft.sourceThemeId} title={team.tenantName} editable={editable} onChange={(theme) => edit({ ...draft, theme })} onChoose={(themeId) => void chooseTheme(themeId)} />
      ) : null}
      {panel === 'rules' ? <RulesPanel rules={draft.rules} editable={editable} saving={saving} onSave={saveRules} /> : null}
    </div>
  );
}
