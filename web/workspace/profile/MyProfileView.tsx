// The "/profile" page: the user's private chats column, the empty conversation area and the business
// profile card. The card is a layout with sample values, not connected to data, so its edit and share
// buttons stay disabled; at most one of its sections is open.
import { cn } from '@/ui/cn';
import { ChevronDown, MessageCircle, Pencil, Share2 } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

type SectionId = 'basic' | 'business' | 'social' | 'certifications' | 'about';
const SECTIONS: readonly SectionId[] = ['basic', 'business', 'social', 'certifications', 'about'];


const SAMPLE_PHONE = '02-2345-6789';
const SAMPLE_MAIL = 'service@example.com';
const SAMPLE_SOCIAL = ['LINE', 'Facebook', 'Instagram'];
const CERTIFICATIONS = [
  { key: 'doctorLicense', year: 2010 },
  { key: 'specialistCertificate', year: 2013 },
  { key: 'iso', year: 2020 },
] as const;

export function MyProfileView() {
  const { t } = useTranslation('tenant');
  const [open, setOpen] = useState<SectionId | null>('basic');
  const f = (key: string) => t(`myProfile.profile.fields.${key}`);
  const m = (key: string) => t(`myProfile.profile.mock.${key}`);
  const row = (label: string, value: ReactNode) => (
    <div className="flex gap-3 py-1.5 text-sm">
      <span className="w-24 shrink-0 text-slate-500">{label}</span>
      <span className="min-w-0 flex-1 text-slate-800">{value}</span>
    </div>
  );
  const body: Record<SectionId, ReactNode> = {
    basic: (
      <>
        {row(f('businessName'), m('businessName'))}
        {row(f('phone'), SAMPLE_PHONE)}
        {row(f('email'), SAMPLE_MAIL)}
        {row(f('address'), m('address'))}
        {row(f('established'), m('established'))}
      </>
    ),
    business: (
      <>
        {row(f('businessHours'), m('businessHours'))}
        {row(f('closed'), m('closed'))}
        {row(f('emergencyContact'), SAMPLE_PHONE)}
      </>
    ),
    social: <ul className="space-y-1 text-sm text-slate-800">{SAMPLE_SOCIAL.map((name) => <li key={name}>{name}</li>)}</ul>,
    certifications: (
      <ul className="space-y-1 text-sm">
        {CERTIFICATIONS.map(({ key, year }) => (
          <li key={key} className="flex justify-between"><span className="text-slate-800">{m(`certifications.${key}`)}</span><span className="text-slate-500">{year}</span></li>
        ))}
      </ul>
    ),
    about: <p className="text-sm leading-6 text-slate-700">{m('description')}</p>,
  };

  return (
    <div className="flex h-full min-h-0" data-testid="my-profile-view">
      <aside className="flex w-[300px] shrink-0 flex-col border-r bg-slate-50/60">
        <header className="border-b px-4 py-3">
          <h2 className="text-base font-semibold text-slate-900">{t('myProfile.chat.title')}</h2>
          <p className="text-xs text-slate-500">{t('myProfile.chat.subtitle')}</p>
        </header>
        <div className="flex flex-1 flex-col items-center justify-center gap-1 px-6 text-center text-slate-400">
          <MessageCircle className="size-8" aria-hidden />
          <p className="text-sm text-slate-500">{t('myProfile.chat.emptyTitle')}</p>
          <p className="text-xs">{t('myProfile.chat.emptyDescription')}</p>
        </div>
      </aside>
      <section className="flex min-w-0 flex-1 flex-col items-center justify-center gap-1 text-slate-400">
        <p className="text-base text-slate-500">{t('myProfile.chat.selectTitle')}</p>
        <p className="text-sm">{t('myProfile.chat.selectDescription')}</p>
      </section>
      <aside className="w-[360px] shrink-0 overflow-y-auto border-l bg-white p-5" data-testid="my-profile-card">
        <div className="flex items-center gap-3">
          <span className="flex size-14 items-center justify-center rounded-full bg-indigo-500 text-xl font-semibold text-white" aria-hidden>{m('avatar')}</span>
          <div className="min-w-0 flex-1">
            <p className="truncate text-base font-semibold text-slate-900">{m('name')}</p>
            <p className="truncate text-sm text-slate-500">{m('title')}</p>
          </div>
        </div>
        <div className="mt-4 flex gap-2">
          <button type="button" disabled className="inline-flex flex-1 items-center justify-center gap-1 rounded-md border px-3 py-1.5 text-sm disabled:opacity-60"><Pencil className="size-4" aria-hidden />{t('myProfile.profile.edit')}</button>
          <button type="button" disabled className="inline-flex flex-1 items-center justify-center gap-1 rounded-md border px-3 py-1.5 text-sm disabled:opacity-60"><Share2 className="size-4" aria-hidden />{t('myProfile.profile.share')}</button>
        </div>
        <div className="mt-4 divide-y rounded-lg border">
          {SECTIONS.map((id) => (
            <section key={id} data-testid={`my-profile-section-${id}`} data-open={open === id}>
              <button type="button" aria-expanded={open === id} className="flex w-full items-center justify-between px-3 py-2.5 text-left text-sm font-medium text-slate-800" onClick={() => setOpen((current) => (current === id ? null : id))}>
                {t(`myProfile.profile.sections.${id}`)}
                <ChevronDown className={cn('size-4 text-slate-400 transition-transform', open === id && 'rotate-180')} aria-hidden />
              </button>
              {open === id && <div className="px-3 pb-3">{body[id]}</div>}
            </section>
          ))}
        </div>
      </aside>
    </div>
  );
}
