// The "備註" block of the profile: the notes as text, edited in a text area and saved to the contact.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

interface Props {
  notes: string;
  /** Saves the trimmed text; answers whether the backend took it. */
  onSave(text: string): Promise<boolean>;
}

export function ProfileNotes({ notes, onSave }: Props) {
  const { t } = useTranslation('crm');
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(notes);
  const [saving, setSaving] = useState(false);
  const edit = () => {
    setDraft(notes);
    setEditing(true);
  };
  const save = async () => {
    setSaving(true);
    try {
      if (await onSave(draft.trim())) setEditing(false);
    } finally {
      setSaving(false);
    }
  };
  return (
    <section className="space-y-2" data-testid="crm-profile-notes">
      <div className="flex items-center justify-between">
        <h4 className="text-sm font-semibold text-slate-700">{t('profile.notes.title')}</h4>
        {editing ? (
          <span className="flex gap-2 text-xs">
            <button type="button" className="text-slate-500 hover:text-slate-800" onClick={() => setEditing(false)} disabled={saving}>
              {t('common.cancel')}
            </button>
            <button type="button" aria-label={t('profile.notes.saveAria')} className="font-medium text-blue-600 disabled:opacity-50" onClick={() => void save()} disabled={saving} data-testid="crm-profile-notes-save">
              {saving ? t('common.saving') : t('common.save')}
            </button>
          </span>
        ) : (
          <button type="button" aria-label={t('profile.notes.editAria')} className="text-xs text-blue-600 hover:text-blue-800" onClick={edit} data-testid="crm-profile-notes-edit">
            {t('common.edit')}
          </button>
        )}
      </div>
      {editing ? (
        <textarea
          aria-label={t('profile.notes.inputAria')}
          className="h-28 w-full resize-y rounded-md border p-2 text-sm outline-none focus:border-blue-400"
          placeholder={t('profile.notes.placeholder')}
          value={draft}
          onChange={(event) => setDraft(event.target.value)}
          data-testid="crm-profile-notes-input"
        />
      ) : (
        <div
          role="button"
          tabIndex={0}
          className="max-h-48 cursor-text overflow-y-auto whitespace-pre-wrap break-words rounded-md bg-slate-50 p-2 text-sm text-slate-700"
          onClick={edit}
          onKeyDown={(event) => {
            if (event.key === 'Enter' || event.key === ' ') {
              event.preventDefault();
              edit();
            }
          }}
          data-testid="crm-profile-notes-text"
        >
          {notes || <span className="text-slate-400">{t('profile.notes.empty')}</span>}
        </div>
      )}
    </section>
  );
}
