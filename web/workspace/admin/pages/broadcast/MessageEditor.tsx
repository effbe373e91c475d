// One message of the broadcast form: its kind, and the editor of that kind — a text with the customer
// variables, a picture, a file, or a template card (title, subtitle, picture and one to three buttons, each
// opening a web address or triggering an entry reason).
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { ChevronDown, ChevronUp, Trash2 } from 'lucide-react';
import type { InboundReasonInput } from '@/data/backend-api/tenant';
import { buttonVariants } from '@/ui/button';
import { LeadReasonCreate } from './LeadReasonCreate';
import { MAX_BUTTONS, MAX_TEXT, MESSAGE_KINDS, appendVariable, emptyAttachment, fileSizeText, isSafeLink, newButton, type Attachment, type MessageDraft, type MessageKind, type TemplateButton } from './message-rules';

const VARIABLES = [['{customer}', 'customer'], ['{nickname}', 'nickname']] as const;
const field = 'w-full rounded-md border px-2 py-1.5 text-sm';

export interface EntryReasonChoice {
  id: string;
  name: string;
  count: number;
}

interface Props {
  message: MessageDraft;
  index: number;
  only: boolean;
  uploading: boolean;
  entryReasons: EntryReasonChoice[];
  onChange(message: MessageDraft): void;
  onDelete(): void;
  /** Creates an entry reason and answers it as a choice (null when the backend refused; the page says why). */
  onCreateReason(input: InboundReasonInput): Promise<EntryReasonChoice | null>;
  /** A chosen template picture, checked before it is kept; answers the problem's text or null. */
  checkTemplateImage(file: File): Promise<string | null>;
  onProblem(text: string): void;
}

/** A chosen file kept for upload, with a local preview for pictures; any earlier upload is dropped. */
function chosen(file: File, picture: boolean): Attachment {
  return { ...emptyAttachment(), name: file.name, size: file.size, mimeType: file.type, rawFile: file, previewUrl: picture ? URL.createObjectURL(file) : '' };
}

function Chooser({ label, aria, accept, testId, onFile }: { label: string; aria: string; accept?: string; testId: string; onFile(file: File): void }) {
  return (
    <label className={buttonVariants({ size: 'sm', variant: 'outline' })}>
      {label}
      <input type="file" className="sr-only" accept={accept} aria-label={aria} data-testid={testId}
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = '';
          if (file) onFile(file);
        }} />
    </label>
  );
}

export function MessageEditor({ message, index, only, uploading, entryReasons, onChange, onDelete, onCreateReason, checkTemplateImage, onProblem }: Props) {
  const { t } = useTranslation('tenant');
  const b = (key: string, values?: Record<string, unknown>) => t(`broadcastTab.${key}`, values);
  const set = (patch: Partial<MessageDraft>) => onChange({ ...message, ...patch });
  const setButton = (id: string, patch: (button: TemplateButton) => TemplateButton) => set({ templateButtons: message.templateButtons.map((x) => (x.id === id ? patch(x) : x)) });

  let body: ReactNode = null;
  if (message.type === 'text') {
    body = (
      <>
        <textarea className={field} rows={3} maxLength={MAX_TEXT} value={message.text} placeholder={b('message.textPlaceholder')} aria-label={b('message.textAria')}
          onChange={(e) => set({ text: e.target.value.slice(0, MAX_TEXT) })} data-testid="broadcast-message-text" />
        <div className="flex items-center justify-between text-xs text-slate-500">
          <span className="flex items-center gap-1">
            {b('message.variableLabel')}
            {VARIABLES.map(([variable, key]) => (
              <button key={key} type="button" className="rounded bg-slate-100 px-1.5 py-0.5" title={b('message.variableHint')} onClick={() => set({ text: appendVariable(message.text, variable).slice(0, MAX_TEXT) })} data-testid={`broadcast-variable-${key}`}>
                {b(`message.variables.${key}`)}
              </button>
            ))}
          </span>
          <span data-testid="broadcast-message-count">{`${message.text.length}/${MAX_TEXT}`}</span>
        </div>
      </>
    );
  } else if (message.type === 'image') {
    const shown = message.image.url || message.image.previewUrl;
    body = (
      <div className="grid gap-1 text-xs text-slate-500">
        {shown ? <img className="max-h-32 w-fit rounded border object-contain" src={shown} alt={b('message.imagePreviewAlt')} /> : null}
        <div className="flex items-center gap-2">
          <Chooser label={b(shown ? 'message.reselectImage' : 'message.selectImage')} aria={b('message.selectImageAria')} accept="image/*" testId="broadcast-image-input" onFile={(file) => set({ image: chosen(file, true) })} />
          {message.image.name ? <span data-testid="broadcast-image-name">{message.image.name}</span> : null}
        </div>
        <span>{b('message.imageHint')}</span>
      </div>
    );
  } else if (message.type === 'file') {
    body = (
      <div className="grid gap-1 text-xs text-slate-500">
        <div className="flex items-center gap-2">
          <Chooser label={b('message.selectFile')} aria={b('message.selectFileAria')} testId="broadcast-file-input" onFile={(file) => set({ file: chosen(file, false) })} />
          {message.file.name ? <span data-testid="broadcast-file-name">{`${message.file.name} · ${fileSizeText(message.file.size)}`}</span> : null}
        </div>
        <span>{b('message.fileHint')}</span>
      </div>
    );
  } else {
    const shown = message.templateImage.url || message.templateImage.previewUrl;
    body = (
      <div className="grid gap-2 text-xs text-slate-600">
        <label className="grid gap-1">{b('template.title')}
          <input className={field} value={message.templateTitle} placeholder={b('template.titlePlaceholder')} aria-label={b('template.titleAria')} onChange={(e) => set({ templateTitle: e.target.value })} data-testid="broadcast-template-title" />
        </label>
        <label className="grid gap-1">{b('template.subtitle')}
          <input className={field} value={message.templateSubtitle} placeholder={b('template.subtitlePlaceholder')} aria-label={b('template.subtitleAria')} onChange={(e) => set({ templateSubtitle: e.target.value })} data-testid="broadcast-template-subtitle" />
        </label>
        <div className="flex items-center gap-2">
          {shown ? <img className="max-h-20 rounded border object-contain" src={shown} alt={b('template.imagePreviewAlt')} /> : null}
          <Chooser label={b(shown ? 'message.reselectImage' : 'message.selectImage')} aria={b('template.selectImageAria')} accept="image/*" testId="broadcast-template-image-input"
            onFile={(file) => void checkTemplateImage(file).then((problem) => (problem ? onProblem(problem) : set({ templateImage: chosen(file, true) })))} />
          <span className="text-slate-500">{b('template.imageHint')}</span>
        </div>
        <p className="font-medium text-slate-700">{b('template.buttonsTitle')}</p>
        {message.templateButtons.length === 0 ? <p className="text-slate-400">{b('template.emptyButtons')}</p> : null}
        {message.templateButtons.map((button, i) => (
          <div key={button.id} className="grid gap-1 rounded border p-2" data-testid="broadcast-template-button">
            <div className="flex items-center gap-2">
              <span className="shrink-0">{b('template.buttonIndex', { index: i + 1 })}</span>
              <input className={field} value={button.text} placeholder={b('template.buttonTextPlaceholder')} aria-label={b('template.buttonTextAria')}
                onChange={(e) => setButton(button.id, (x) => ({ ...x, text: e.target.value }))} data-testid="broadcast-template-button-text" />
              <select className="rounded-md border px-1 py-1.5" value={button.action.type} aria-label={b('dialog.action.actionType')}
                onChange={(e) => setButton(button.id, (x) => ({ ...x, action: { ...x.action, type: e.target.value as TemplateButton['action']['type'] } }))} data-testid="broadcast-template-button-type">
                <option value="link">{b('template.actionOptions.link')}</option>
                <option value="leadReason">{b('template.actionOptions.leadReason')}</option>
              </select>
              <button type="button" className="text-slate-400 hover:text-red-600" aria-label={b('template.deleteButtonAria', { index: i + 1 })}
                onClick={() => set({ templateButtons: message.templateButtons.filter((x) => x.id !== button.id) })} data-testid="broadcast-template-button-delete">
                <Trash2 className="h-4 w-4" />
              </button>
            </div>
            {button.action.type === 'link' ? (
              <input className={field} value={button.action.url} inputMode="url" placeholder="https://" aria-label={b('dialog.action.linkUrl')} aria-invalid={!!button.action.url.trim() && !isSafeLink(button.action.url)}
                onChange={(e) => setButton(button.id, (x) => ({ ...x, action: { ...x.action, url: e.target.value } }))} data-testid="broadcast-template-button-url" />
            ) : (
              <select className={field} value={button.action.leadReasonId} aria-label={b('dialog.action.selectLeadReason')}
                onChange={(e) => {
                  const picked = entryReasons.find((r) => r.id === e.target.value);
                  setButton(button.id, (x) => ({ ...x, action: { ...x.action, leadReasonId: picked?.id ?? '', leadReasonName: picked?.name ?? '' } }));
                }} data-testid="broadcast-template-button-reason">
                <option value="">{b('dialog.action.selectLeadReasonPlaceholder')}</option>
                {entryReasons.map((r) => <option key={r.id} value={r.id}>{b('dialog.action.inboundReasonOption', { name: r.name, count: r.count })}</option>)}
              </select>
            )}
            {button.action.type === 'leadReason' ? (
              <LeadReasonCreate onCreate={async (input) => {
                const made = await onCreateReason(input);
                if (made) setButton(button.id, (x) => ({ ...x, action: { ...x.action, leadReasonId: made.id, leadReasonName: made.name } }));
                return !!made;
              }} />
            ) : null}
            <span className="text-slate-500" data-testid="broadcast-template-button-summary">
              {button.action.type === 'link'
                ? button.action.url.trim() ? b('template.summary.linkFilled', { url: button.action.url.trim() }) : b('template.summary.linkEmpty')
                : button.action.leadReasonName ? b('template.summary.leadReasonFilled', { name: button.action.leadReasonName }) : b('template.summary.leadReasonEmpty')}
            </span>
          </div>
        ))}
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={message.templateButtons.length >= MAX_BUTTONS}
          onClick={() => set({ templateButtons: [...message.templateButtons, newButton()] })} data-testid="broadcast-template-button-add">{b('template.addButton')}</button>
      </div>
    );
  }

  return (
    <div className="space-y-1 rounded-md border p-2" data-testid="broadcast-message" data-kind={message.type}>
      <div className="flex items-center justify-between gap-2 text-xs text-slate-600">
        <span className="flex items-center gap-2">
          {b('message.index', { index })}
          <select className="rounded border px-1 py-0.5" value={message.type} aria-label={b('message.typeAria')} onChange={(e) => set({ type: e.target.value as MessageKind })} data-testid="broadcast-message-type">
            {MESSAGE_KINDS.map((kind) => <option key={kind} value={kind}>{b(`message.types.${kind}`)}</option>)}
          </select>
          {uploading ? <span className="text-sky-700" data-testid="broadcast-message-uploading">{b('message.uploading')}</span> : null}
        </span>
        <span className="flex items-center">
          <button type="button" className={buttonVariants({ size: 'sm', variant: 'ghost' })} aria-label={b(message.collapsed ? 'message.expandAria' : 'message.collapseAria')} onClick={() => set({ collapsed: !message.collapsed })} data-testid="broadcast-message-collapse">
            {message.collapsed ? <ChevronDown className="h-4 w-4" /> : <ChevronUp className="h-4 w-4" />}
          </button>
          <button type="button" className={buttonVariants({ size: 'sm', variant: 'ghost' })} disabled={only} aria-label={b('message.deleteAria')} onClick={onDelete} data-testid="broadcast-message-delete">{b('actions.delete')}</button>
        </span>
      </div>
      {message.collapsed ? null : body}
    </div>
  );
}
