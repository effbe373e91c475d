// "機器人配置": the attached robot's knowledge — stored files, one web site, one video and any number of
// texts, with the entry being processed shown under its kind and its progress polled until the backend is
// done with it.
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { RobotAssets } from '@/data/backend-api/tenant';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import { failureText } from '../../admin-calls';
import { PageHeader } from '../PageHeader';
import { PendingEntry, StoredEntry } from './KnowledgeEntry';
import { knowledgeData, type KnowledgeScope } from './knowledge-data';
import { afterPoll, pollEnds, sizeText, taskIdOf, usagePercent, videoLinkOf, webSiteOf, type Pending } from './knowledge-rules';
import { useKnowledgeTask } from './use-knowledge-task';

type Tab = 'files' | 'websites' | 'youtube' | 'texts';
type Busy = 'loading' | 'refreshing' | 'deleting' | 'adding' | null;
const TABS: Tab[] = ['files', 'websites', 'youtube', 'texts'];
const input = 'w-full rounded-md border px-2 py-1.5 text-sm';

export function RobotKnowledgeView({ scope }: { scope: KnowledgeScope }) {
  const { t } = useTranslation('tenant');
  const p = (key: string, values?: Record<string, unknown>) => t(`robotSettingsPanel.${key}`, values);
  const [assets, setAssets] = useState<RobotAssets | null>(null);
  const [tab, setTab] = useState<Tab>('texts');
  const [pending, setPending] = useState<Partial<Record<Pending['kind'], Pending>>>({});
  const [task, setTask] = useState<string | null>(null);
  const [busy, setBusy] = useState<Busy>('loading');
  const [error, setError] = useState('');
  const [url, setUrl] = useState('');
  const [remark, setRemark] = useState('');
  const [video, setVideo] = useState('');
  const [videoRemark, setVideoRemark] = useState('');
  const [text, setText] = useState('');

  const load = useCallback(
    async (shown: Busy = 'refreshing') => {
      setBusy(shown);
      try {
        setAssets((await knowledgeData.assets(scope)) ?? null);
      } catch (failure) {
        console.warn('[Tenant] robot config load assets failed', failure);
        setError(t('robotSettingsPanel.feedback.loadAssetsFailed'));
      } finally {
        setBusy(null);
      }
    },
    [scope, t],
  );
  useEffect(() => {
    void load('loading');
  }, [load]);

  useKnowledgeTask(task, {
    poll: (taskId) => knowledgeData.progress(scope, taskId),
    onAnswer: (taskId, answer, polls) => {
      setPending((all) => {
        const next = { ...all };
        for (const entry of Object.values(all)) {
          if (entry.taskId !== taskId) continue;
          const after = afterPoll(entry, answer);
          if (after) next[entry.kind] = after;
          else delete next[entry.kind];
        }
        return next;
      });
      const ends = pollEnds(answer, polls);
      if (ends) {
        setTask(null);
        if (answer.completed) void load();
      }
      return ends;
    },
    onFailure: (failure) => {
      console.warn('[Tenant] robot config poll progress failed', failure);
      setTask(null);
      setPending({});
      void load();
    },
  });

  const track = (kind: Pending['kind'], value: string, answer: unknown) => {
    const taskId = taskIdOf(answer);
    if (!taskId) return void load();
    setPending((all) => ({ ...all, [kind]: { kind, value, taskId, progress: 0, failed: false } }));
    setTask(taskId);
  };

  /** Each kind's checked value, what sends it, its problem text and how its inputs are cleared. */
  const adding: Record<Pending['kind'], { value: () => string | null; send(value: string): Promise<unknown>; problem: string; clear(): void }> = {
    text: { value: () => text.trim() || null, send: (v) => knowledgeData.addText(scope, v), problem: 'feedback.emptyText', clear: () => setText('') },
    webSite: { value: () => webSiteOf(url), send: (v) => knowledgeData.addWebSite(scope, v, remark.trim()), problem: 'feedback.invalidWebsite', clear: () => [setUrl, setRemark].forEach((f) => f('')) },
    video: { value: () => videoLinkOf(video), send: (v) => knowledgeData.addVideo(scope, v, videoRemark.trim()), problem: 'feedback.invalidYoutube', clear: () => [setVideo, setVideoRemark].forEach((f) => f('')) },
  };

  const add = async (kind: Pending['kind']) => {
    setError('');
    const how = adding[kind];
    const value = how.value();
    if (!value) return setError(p(how.problem));
    setBusy('adding');
    try {
      const answer = await how.send(value);
      if (answer === false) throw new Error('');
      how.clear();
      setBusy(null);
      track(kind, value, answer);
    } catch (failure) {
      setBusy(null);
      setError(failureText(failure, t('serviceSettings.errors.saveFailed')));
    }
  };

  const remove = async (run: () => Promise<boolean>) => {
    setError('');
    setBusy('deleting');
    try {
      if (!(await run())) throw new Error('');
    } catch (failure) {
      setError(failureText(failure, t('serviceSettings.errors.saveFailed')));
    }
    await load('deleting');
  };

  const stateLabel = (entry: Pending) => (entry.failed ? '' : p('status.processing'));
  const usage = assets ? usagePercent(assets.usedBytes, assets.totalBytes) : 0;
  const hidden = (kind: Pending['kind'], value: string) => pending[kind]?.value === value;
  const locked = busy !== null;

  return (
    <div className="relative grid gap-3" data-testid="robot-knowledge">
      <PageHeader title={p('configPage.title')} description={p('configPage.description')}>
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={locked} onClick={() => void load()} data-testid="knowledge-refresh">
          {p('actions.refresh')}
        </button>
      </PageHeader>
      {error ? <p className="text-sm text-red-600" role="alert" data-testid="knowledge-error">{error}</p> : null}
      <section className="grid gap-1 text-xs text-slate-600">
        <span>{p('configPage.usageTitle')}</span>
        <div className="h-2 overflow-hidden rounded bg-slate-100">
          <div className="h-full bg-emerald-500" style={{ width: `${Math.min(100, usage)}%` }} />
        </div>
        <span data-testid="knowledge-usage">{assets ? `${sizeText(assets.usedBytes)} / ${sizeText(assets.totalBytes)}` : '-'}</span>
      </section>
      <h5 className="text-sm font-semibold text-slate-700">{p('configPage.knowledgeTitle')}</h5>
      <div className="flex gap-1 border-b" role="tablist">
        {TABS.map((id) => (
          <button key={id} type="button" role="tab" aria-selected={tab === id} className={cn('px-3 py-1.5 text-sm', tab === id ? 'border-b-2 border-sky-600 text-sky-700' : 'text-slate-500')} onClick={() => setTab(id)} data-testid={`knowledge-tab-${id}`}>
            {p(`tabs.${id}`)}
          </button>
        ))}
      </div>
      {tab === 'files' ? (
        <ul className="grid gap-2">
          {assets?.files.map((file) => (
            <StoredEntry key={file.name} text={file.name} detail={sizeText(file.size)} deleteLabel={p('accessibility.deleteFile', { name: file.name })} disabled={locked} onDelete={() => void remove(() => knowledgeData.deleteFile(scope, file.name))} />
          ))}
        </ul>
      ) : null}
      {tab === 'websites' ? (
        <div className="grid gap-2">
          <label className="grid gap-1 text-sm text-slate-700">
            {p('websites.urlLabel')}
            <input className={input} value={url} placeholder={p('websites.urlPlaceholder')} onChange={(e) => setUrl(e.target.value)} data-testid="knowledge-website-url" />
          </label>
          <label className="grid gap-1 text-sm text-slate-700">
            {p('common.remarkLabel')}
            <input className={input} value={remark} placeholder={p('common.optionalPlaceholder')} onChange={(e) => setRemark(e.target.value)} data-testid="knowledge-website-remark" />
          </label>
          <p className="text-xs text-slate-500">{p('websites.tip')}</p>
          <button type="button" className={buttonVariants({ size: 'sm' })} disabled={locked || !!assets?.webSites.length || !!pending.webSite} onClick={() => void add('webSite')} data-testid="knowledge-website-add">
            {p('actions.validateAndAdd')}
          </button>
          <p className="text-xs text-slate-500">{p('websites.count', { count: (assets?.webSites.length ?? 0) })}</p>
          <ul className="grid gap-2">
            {assets?.webSites.filter((w) => !hidden('webSite', w.url)).map((w) => (
              <StoredEntry key={w.url} text={w.url} detail={typeof w.remark === 'string' ? w.remark : undefined} deleteLabel={p('accessibility.deleteWebsite')} disabled={locked} onDelete={() => void remove(() => knowledgeData.deleteWebSite(scope, w.url))} />
            ))}
            {pending.webSite ? <PendingEntry pending={pending.webSite} progressLabel={p('accessibility.websiteUploadProgress')} stateLabel={stateLabel(pending.webSite)} /> : null}
          </ul>
        </div>
      ) : null}
      {tab === 'youtube' ? (
        <div className="grid gap-2">
          <label className="grid gap-1 text-sm text-slate-700">
            {p('youtube.urlLabel')}
            <input className={input} value={video} placeholder={p('youtube.urlPlaceholder')} onChange={(e) => setVideo(e.target.value)} data-testid="knowledge-video-url" />
          </label>
          <label className="grid gap-1 text-sm text-slate-700">
            {p('common.remarkLabel')}
            <input className={input} value={videoRemark} placeholder={p('common.optionalPlaceholder')} onChange={(e) => setVideoRemark(e.target.value)} />
          </label>
          <p className="text-xs text-slate-500">{p('youtube.tip')}</p>
          <button type="button" className={buttonVariants({ size: 'sm' })} disabled={locked || !!assets?.youtubeLinks.length || !!pending.video} onClick={() => void add('video')} data-testid="knowledge-video-add">
            {p('actions.validateAndAdd')}
          </button>
          <p className="text-xs text-slate-500">{p('youtube.count', { count: assets?.youtubeLinks.length ?? 0 })}</p>
          <ul className="grid gap-2">
            {assets?.youtubeLinks.filter((y) => !hidden('video', y.youtubeLink)).map((y) => (
              <StoredEntry key={y.youtubeLink} text={y.youtubeLink} detail={typeof y.remark === 'string' ? y.remark : undefined} deleteLabel={p('accessibility.deleteYoutube')} disabled={locked} onDelete={() => void remove(() => knowledgeData.deleteVideo(scope, y.youtubeLink))} />
            ))}
            {pending.video ? <PendingEntry pending={pending.video} progressLabel={p('accessibility.youtubeUploadProgress')} stateLabel={stateLabel(pending.video)} /> : null}
          </ul>
        </div>
      ) : null}
      {tab === 'texts' ? (
        <div className="grid gap-2">
          <label className="grid gap-1 text-sm text-slate-700">
            {p('texts.contentLabel')}
            <textarea className={cn(input, 'min-h-20')} value={text} placeholder={p('texts.contentPlaceholder')} onChange={(e) => setText(e.target.value)} data-testid="knowledge-text-input" />
          </label>
          <p className="text-xs text-slate-500">{p('texts.tip')}</p>
          <button type="button" className={buttonVariants({ size: 'sm' })} disabled={locked || !!pending.text} onClick={() => void add('text')} data-testid="knowledge-text-add">
            {p('actions.addText')}
          </button>
          <p className="text-xs text-slate-500">{p('texts.count', { count: assets?.plainTexts.length ?? 0 })}</p>
          <ul className="grid gap-2">
            {assets?.plainTexts.filter((e) => !hidden('text', e.content)).map((e) => (
              <StoredEntry key={e.content} text={e.content} deleteLabel={p('accessibility.deleteText')} disabled={locked} onDelete={() => void remove(() => knowledgeData.deleteText(scope, e.content))} />
            ))}
            {pending.text ? <PendingEntry pending={pending.text} progressLabel={p('accessibility.textUploadProgress')} stateLabel={stateLabel(pending.text)} /> : null}
          </ul>
        </div>
      ) : null}
      {busy === 'refreshing' || busy === 'deleting' || busy === 'loading' ? (
        <div className="absolute inset-0 grid place-items-center bg-white/60 text-sm text-slate-600" role="status" aria-label={p('accessibility.loadingKnowledge')} data-testid="knowledge-busy">
          {p(`status.${busy}`)}
        </div>
      ) : null}
    </div>
  );
}
