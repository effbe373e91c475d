// "找不到？新增進線原因": a small form under an entry-reason button that creates an active entry reason (name and
// type required; permanent or valid until a moment; description and business id optional) and chooses it.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { InboundReasonInput, InboundReasonType } from '@/data/backend-api/tenant';
import { buttonVariants } from '@/ui/button';

const TYPES: InboundReasonType[] = ['qrcode', 'product', 'activity', 'signature', 'support', 'pricing', 'custom'];
const field = 'w-full rounded-md border px-2 py-1.5 text-sm';

export function LeadReasonCreate({ onCreate }: { onCreate(input: InboundReasonInput): Promise<boolean> }) {
  const { t } = useTranslation('tenant');
  const c = (key: string) => t(`broadcastTab.dialog.createLeadReason.${key}`);
  const [open, setOpen] = useState(false);
  const [name, setName] = useState('');
  const [type, setType] = useState<InboundReasonType | ''>('');
  const [until, setUntil] = useState('');
  const [dated, setDated] = useState(false);
  const [description, setDescription] = useState('');
  const [businessId, setBusinessId] = useState('');
  const [problem, setProblem] = useState('');
  const [busy, setBusy] = useState(false);

  const create = async () => {
    if (!name.trim()) return setProblem(t('broadcastTab.inboundReason.errors.nameRequired'));
    if (!type) return setProblem(t('broadcastTab.inboundReason.errors.typeRequired'));
    setProblem('');
    setBusy(true);
    const validityPeriod = dated && until ? new Date(until).getTime() : undefined;
    const created = await onCreate({ name: name.trim(), type, status: 'active', description: description.trim() || undefined, businessId: businessId.trim() || undefined, validityPeriod });
    setBusy(false);
    if (created) {
      setOpen(false);
      [setName, setUntil, setDescription, setBusinessId].forEach((f) => f(''));
      setType('');
      setDated(false);
    }
  };

  if (!open) {
    return <button type="button" className="w-fit text-xs text-sky-700 underline" onClick={() => setOpen(true)} data-testid="broadcast-reason-create-open">{t('broadcastTab.dialog.action.showCreateLeadReason')}</button>;
  }
  return (
    <div className="grid gap-1 rounded border border-dashed p-2 text-xs text-slate-600" data-testid="broadcast-reason-create">
      <label className="grid gap-1">{c('name')}
        <input className={field} value={name} placeholder={c('namePlaceholder')} onChange={(e) => setName(e.target.value)} data-testid="broadcast-reason-create-name" />
      </label>
      <label className="grid gap-1">{c('type')}
        <select className={field} value={type} onChange={(e) => setType(e.target.value as InboundReasonType)} data-testid="broadcast-reason-create-type">
          <option value="">{c('typePlaceholder')}</option>
          {TYPES.map((value) => <option key={value} value={value}>{t(`broadcastTab.inboundReason.types.${value}`)}</option>)}
        </select>
      </label>
      <span>{c('validity')}</span>
      <span className="flex flex-wrap items-center gap-3">
        <label className="flex items-center gap-1"><input type="radio" checked={!dated} onChange={() => setDated(false)} />{t('broadcastTab.inboundReason.validity.permanent')}</label>
        <label className="flex items-center gap-1"><input type="radio" checked={dated} onChange={() => setDated(true)} />{t('broadcastTab.inboundReason.validity.dated')}</label>
        {dated ? <input type="datetime-local" className="rounded-md border px-2 py-1" value={until} onChange={(e) => setUntil(e.target.value)} /> : null}
      </span>
      <span className="text-slate-400">{c('validityHint')}</span>
      <label className="grid gap-1">{c('description')}
        <input className={field} value={description} placeholder={c('descriptionPlaceholder')} onChange={(e) => setDescription(e.target.value)} />
      </label>
      <label className="grid gap-1">{c('businessId')}
        <input className={field} value={businessId} placeholder={c('businessIdPlaceholder')} onChange={(e) => setBusinessId(e.target.value)} />
      </label>
      {problem ? <p className="text-red-600" role="alert" data-testid="broadcast-reason-create-error">{problem}</p> : null}
      <span className="flex gap-2">
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={() => setOpen(false)}>{t('broadcastTab.dialog.action.collapseCreateLeadReason')}</button>
        <button type="button" className={buttonVariants({ size: 'sm' })} disabled={busy} onClick={() => void create()} data-testid="broadcast-reason-create-save">{busy ? c('creating') : c('createAndSelect')}</button>
      </span>
    </div>
  );
}
