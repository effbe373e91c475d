// The texts visitors read in the widget: the service terms they confirm before chatting (while that is
// on) and the about box, each field beside a preview of what the visitor will see.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { FeatureConfig } from './webchat-settings';
import { cn } from '@/ui/cn';
import { FIELD_COLUMNS } from '../columns';

type Terms = FeatureConfig['serviceTermsConfig'];
type About = FeatureConfig['aboutConfig'];
const TERMS_FIELDS = { title: 'titleLabel', version: 'versionLabel', content: 'contentLabel', agreeButtonText: 'agreeTextLabel', cancelButtonText: 'cancelTextLabel' } as const;
const ABOUT_FIELDS = { title: 'titleLabel', versionDescription: 'versionDescriptionLabel' } as const;
const input = 'w-full rounded-md border px-2 py-1.5 text-sm';

function TextField({ label, value, long, disabled, testId, onChange }: { label: string; value: string; long: boolean; disabled: boolean; testId: string; onChange(value: string): void }) {
  return (
    <label className="flex flex-col gap-1 text-sm text-slate-700">
      <span>{label}</span>
      {long ? (
        <textarea className={`${input} min-h-16`} value={value} disabled={disabled} onChange={(e) => onChange(e.target.value)} data-testid={testId} />
      ) : (
        <input className={input} value={value} disabled={disabled} onChange={(e) => onChange(e.target.value)} data-testid={testId} />
      )}
    </label>
  );
}

/** Text fields (labelled from `section`'s catalogue keys) beside a preview of what the visitor reads. */
function TextsWithPreview<K extends string>(props: {
  section: 'serviceTerms' | 'about';
  labels: Record<K, string>;
  values: Record<K, string>;
  long: K;
  editable: boolean;
  onChange(key: K, value: string): void;
  children: ReactNode;
}) {
  const { t } = useTranslation('tenant');
  const { section, labels, values, long, editable, onChange, children } = props;
  return (
    <div className={cn(FIELD_COLUMNS, 'gap-2')}>
      <div className="grid gap-2">
        {(Object.keys(labels) as K[]).map((key) => (
          <TextField key={key} label={t(`webchat.${section}.${labels[key]}`)} value={values[key]} long={key === long} disabled={!editable} testId={`tenant-webchat-${section === 'about' ? 'about' : 'terms'}-${key}`} onChange={(value) => onChange(key, value)} />
        ))}
      </div>
      <div className="self-start rounded-lg border bg-white p-3 shadow-sm" aria-label={t(`webchat.${section}.previewTitle`)} data-testid={`tenant-webchat-${section === 'about' ? 'about' : 'terms'}-preview`}>
        {children}
      </div>
    </div>
  );
}

export function TermsFields({ terms, editable, onChange }: { terms: Terms; editable: boolean; onChange(terms: Terms): void }) {
  const { t } = useTranslation('tenant');
  return (
    <TextsWithPreview section="serviceTerms" labels={TERMS_FIELDS} values={terms} long="content" editable={editable} onChange={(key, value) => onChange({ ...terms, [key]: value })}>
      <p className="text-sm font-semibold text-slate-800">{terms.title.trim() || t('webchat.serviceTerms.defaultTitle')}</p>
      <p className="mt-1 whitespace-pre-wrap text-xs text-slate-600">{terms.content.trim() || t('webchat.serviceTerms.defaultContent')}</p>
      <div className="mt-3 flex justify-end gap-2 text-xs">
        {terms.cancelButtonText.trim() ? <span className="rounded border px-2 py-1">{terms.cancelButtonText}</span> : null}
        <span className="rounded bg-blue-600 px-2 py-1 text-white">{terms.agreeButtonText.trim() || t('webchat.serviceTerms.defaultAgree')}</span>
      </div>
    </TextsWithPreview>
  );
}

export function AboutFields({ about, editable, onChange }: { about: About; editable: boolean; onChange(about: About): void }) {
  const { t } = useTranslation('tenant');
  return (
    <TextsWithPreview section="about" labels={ABOUT_FIELDS} values={about} long="versionDescription" editable={editable} onChange={(key, value) => onChange({ ...about, [key]: value })}>
      <p className="text-sm font-semibold text-slate-800">{about.title.trim() || t('webchat.about.defaultTitle')}</p>
      <p className="mt-1 whitespace-pre-wrap text-xs text-slate-600">{about.versionDescription.trim() || t('webchat.about.defaultVersionDescription')}</p>
    </TextsWithPreview>
  );
}
