// "機器人配置": the attached robot's knowledge — stored files, one web site, one video and any number of
// texts, with the entry being processed shown under its kind and its progress polled until the backend is
// done with it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { RobotAssets } from '@/data/backend-api/tenant';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import { failureText } from '../../admin-calls';
import { PageHeader } from '../PageHeader';
import { PendingEntry, StoredEntry } from './KnowledgeEntry';
import { KnowledgeFiles, type Sending } from './KnowledgeFiles';
import { downloadPlanOf } from './knowledge-download';
import { LinkKnowledge } from './LinkKnowledge';
import { knowledgeData, type KnowledgeScope } from './knowledge-data';
import { afterPoll, knowledgeFileProblem, pollEnds, sizeText, taskIdOf, usagePercent, videoLinkOf, webSiteOf, type Pending } from './knowledge-rules';
import { RobotRoleSettings } from './RobotRoleSettings';
import { openExternally } from '@/utilities/open-path';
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
  const [sending, setSending] = useState<Sending | null>(null);
  const [roleBusy, setRoleBusy] = useState(true);
  const upload = useRef<AbortController | null>(null);
  // Leaving the view cancels a file still being sent.
  useEffect(() => () => upload.current?.abort(), []);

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

  const track = (kind: Pending['kind'], value: string, answer: unknown, size?: number) => {
    const taskId = taskIdOf(answer);
    if (!taskId) return void load();
    setPending((all) => ({ ...all, [kind]: { kind, value, size, taskId, progress: 0, failed: false } }));
    setTask(taskId);
  };

  /** Each kind's checked value, what sends it, its problem text and how its inputs are cleared. */
  const adding: Record<Exclude<Pending['kind'], 'file'>, { value: () => string | null; send(value: string): Promise<unknown>; problem: string; clear(): void }> = {
    text: { value: () => text.trim() || null, send: (v) => knowledgeData.addText(scope, v), problem: 'feedback.emptyText', clear: () => setText('') },
    webSite: { value: () => webSiteOf(url), send: (v) => knowledgeData.addWebSite(scope, v, remark.trim()), problem: 'feedback.invalidWebsite', clear: () => [setUrl, setRemark].forEach((f) => f('')) },
    video: { value: () => videoLinkOf(video), send: (v) => knowledgeData.addVideo(scope, v, videoRemark.trim()), problem: 'feedback.invalidYoutube', clear: () => [setVideo, setVideoRemark].forEach((f) => f('')) },
  };

  const add = async (kind: Exclude<Pending['kind'], 'file'>) => {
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

  const sendFile = async (file: File) => {
    setError('');
    const problem = knowledgeFileProblem(file);
    if (problem) return setError(p(problem === 'fileTooLarge' ? 'files.uploadLimit' : 'files.uploadHint'));
    const controller = new AbortController();
    upload.current = controller;
    setSending({ name: file.name, size: file.size, percent: 0 });
    try {
      const answer = await knowledgeData.uploadFile(scope, file, {
        signal: controller.signal,
        onProgress: (percent) => setSending((now) => now && { ...now, percent }),
      });
      if (answer === false) throw new Error('');
      track('file', file.name, answer, file.size);
    } catch (failure) {
      // A cancelled upload just leaves; anything else says why.
      if (!controller.signal.aborted) setError(failureText(failure, t('chat:composer.errors.uploadFailed')));
    } finally {
      if (upload.current === controller) upload.current = null;
      setSending(null);
    }
  };

  const download = async (file: RobotAssets['files'][number]) => {
    setError('');
    const path = [file.accessPath, file.accessUrl].find((v): v is string => typeof v === 'string' && !!v.trim());
    if (!path) return setError(p('feedback.downloadMissing'));
    try {
      const plan = downloadPlanOf(await knowledgeData.download(scope, path), file.name);
      if (plan.kind === 'missing') return setError(p('feedback.downloadMissing'));
      if (plan.kind === 'open') {
        if (!(await openExternally(plan.url)).ok) setError(p('feedback.downloadFailed'));
        return;
      }
      const bytes = Uint8Array.from(atob(plan.base64), (c) => c.charCodeAt(0));
      const address = URL.createObjectURL(new Blob([bytes], { type: plan.mimeType }));
      const anchor = document.createElement('a');
      anchor.href = address;
      anchor.download = plan.name;
      anchor.click();
      window.setTimeout(() => URL.revokeObjectURL(address), 60_000);
    } catch (failure) {
      console.warn('[Tenant] robot config download failed', failure);
      setError(p('feedback.downloadFailed'));
    }
  };

  // A failed entry's bar turns red; only a running one says it is being processed.
  const stateLabel = (entry: Pending) => (entry.failed ? '' : p('status.processing'));
  const usage = assets ? usagePercent(assets.usedBytes, assets.totalBytes) : 0;
  const hidden = (kind: Pending['kind'], value: string) => pending[kind]?.value === value;
  const locked = busy !== null;
  const onRoleBusy = useCallback((b: boolean) => setRoleBusy(b), []);

  return (
    <div className="relative grid gap-3" data-testid="robot-knowledge">
      <PageHeader title={p('configPage.title')} description={p('configPage.description')}>
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={locked || roleBusy || !!sending} onClick={() => void load()} data-testid="knowledge-refresh">
          {p('actions.refresh')}
        </button>
      </PageHeader>
      {error ? <p className="text-sm text-red-600" role="alert" data-testid="knowledge-error">{error}</p> : null}
      <RobotRoleSettings scope={scope} onBusy={onRoleBusy} />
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
        <KnowledgeFiles files={assets?.files ?? []} sending={sending} pending={pending.file} locked={locked} processingLabel={pending.file ? stateLabel(pending.file) : ''}
          onChoose={(file) => void sendFile(file)} onCancel={() => upload.current?.abort()} onDownload={(file) => void download(file)}
          onDelete={(name) => void remove(() => knowledgeData.deleteFile(scope, name))} />
      ) : null}
      {tab === 'websites' ? (
        <LinkKnowledge
          texts="websites"
          testId="knowledge-website"
          address={url}
          remark={remark}
          onAddress={setUrl}
          onRemark={setRemark}
          stored={(assets?.webSites ?? []).map((w) => ({ address: w.url, remark: w.remark }))}
          pending={pending.webSite}
          locked={locked}
          deleteLabel={p('accessibility.deleteWebsite')}
          progressLabel={p('accessibility.websiteUploadProgress')}
          processingLabel={p('status.processing')}
          onAdd={() => void add('webSite')}
          onDelete={(address) => void remove(() => knowledgeData.deleteWebSite(scope, address))}
        />
      ) : null}
      {tab === 'youtube' ? (
        <LinkKnowledge
          texts="youtube"
          testId="knowledge-video"
          address={video}
          remark={videoRemark}
          onAddress={setVideo}
          onRemark={setVideoRemark}
          stored={(assets?.youtubeLinks ?? []).map((y) => ({ address: y.youtubeLink, remark: y.remark }))}
          pending={pending.video}
          locked={locked}
          deleteLabel={p('accessibility.deleteYoutube')}
          progressLabel={p('accessibility.youtubeUploadProgress')}
          processingLabel={p('status.processing')}
          onAdd={() => void add('video')}
          onDelete={(address) => void remove(() => knowledgeData.deleteVideo(scope, address))}
        />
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
